#pragma once

#include <QString>

// A SOAP interface for receiving coupons from the terminals, declared but never
// implemented, published or called: nothing of the program uses it.
namespace IdmServer1 {

// The namespace under which the interface is known, and its operation's action.
inline const QString kNamespaceInterface = QStringLiteral("urn:moduloServer-IdmServer");
inline const QString kAcaoRecebeCupom = QStringLiteral("urn:moduloServer-IdmServer#RecebeCupom");
// The XML type of a coupon and its namespace.
inline const QString kTipoCupom = QStringLiteral("TCupom");
inline const QString kNamespaceCupom = QStringLiteral("urn:moduloServer");

} // namespace IdmServer1

// A coupon as the interface would carry it.
class TCupom
{
public:
    QString Texto;
};

class IdmServer
{
public:
    virtual ~IdmServer() = default;
    virtual QString RecebeCupom(TCupom *cupom) = 0;
};
