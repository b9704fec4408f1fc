#pragma once

#include <QString>

// Reachability of a host by ICMP echo, through the system's ping program (Linux
// has no WMI ping class). The address is checked before anything runs: only a
// host name (RFC 1123 labels) or an IP literal ever reaches the program, as one
// argument of its own, never through a shell.
namespace win {

// True when each of `retries` echo requests of `bufferSize` data bytes is
// answered; stops at the first one that fails. False for 0 retries, for an
// address that is neither a host name nor an IP literal, for a name that does
// not resolve, and when the program cannot be run.
bool ping(const QString &address, quint16 retries, quint16 bufferSize);

// True when the text is an IP literal or a host name of RFC 1123 labels.
bool isPingableAddress(const QString &address);

// The program run for each echo, "ping" from the search path unless set; tests
// put a script in its place. An empty value restores "ping".
void setPingProgram(const QString &program);
QString pingProgram();

} // namespace win
