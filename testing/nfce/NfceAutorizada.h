#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

class NfceBuilder;
class TACBrNFe;

// The builder's document as SEFAZ authorised it: signed by the component and
// joined to a protNFe of status 100 (protocol `nProt`, received at
// `dhRecbto`, digest value the document's own), as the nfeProc the
// component's GravarXML writes.
QByteArray nfceAutorizada(TACBrNFe &nfe, const NfceBuilder &builder,
    const QString &nProt = QStringLiteral("135260000012345"),
    const QDateTime &dhRecbto
    = QDateTime(QDate(2026, 12, 21), QTime(10, 20, 30), Qt::OffsetFromUTC, -3 * 3600));
