#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QList>
#include <QString>

#include "platform/nfe/Certificado.h"

namespace nfe {

// Linux has no Windows certificate store; this is its stand-in: a folder (the
// programs' "Certificados" by default) of PKCS#12 files readable by their owner
// only, in which a certificate is found by its serial number.
//
// Imported files are rewritten as modern AES PKCS#12 under a random store
// passphrase kept in the folder's ".armazem" file (owner-only), so that the
// programs open the certificate without asking for a password, as they do on
// Windows. PKCS#12 files copied into the folder by hand with an empty password
// are found as well.
class CertificateStore final
{
public:
    explicit CertificateStore(const QString &folder);

    // The program folder (rtl::programFolder) + "Certificados".
    static QString defaultFolder();

    QString folder() const { return m_folder; }

    // Every certificate the store can open, in file-name order.
    QList<CertificadoInfo> list() const;

    // Throws EACBrNFeException whose text contains "não encontrado" when no file
    // holds that serial number. Expiry is the caller's check.
    Certificado find(const QString &serial) const;

    // Asks for the password of a protected file; empty optional = the user gave up.
    using PasswordPrompt = std::function<std::optional<QByteArray>()>;

    // Reads a PKCS#12 file (modern or legacy encryption): first without a password,
    // then asking once. Stores it under its serial number and returns its details.
    // Throws EACBrNFeException on a wrong password, an unreadable file or a cancel.
    CertificadoInfo importPkcs12(const QString &file, const PasswordPrompt &askPassword);

private:
    QByteArray storePassphrase(bool create) const;
    bool ensureFolder() const;

    QString m_folder;
};

} // namespace nfe
