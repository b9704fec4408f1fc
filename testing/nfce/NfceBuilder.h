#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

class TACBrNFe;

// Builds NFC-e 4.00 (model 65) documents as a point of sale writes them: by
// default in off-line contingency (tpEmis 9, with dhCont and xJust), in
// homologation, for the test company of TestPki, with items taxed under the
// Simples Nacional, totals that add up and payments that cover the total.
class NfceBuilder
{
public:
    struct Item
    {
        QString codigo;
        QString descricao;
        QString ncm = QStringLiteral("21069090");
        qint64 quantidadeMil = 1000; // quantity in thousandths
        qint64 precoCentavos = 1000; // unit price in cents
    };
    struct Pagamento
    {
        QString tPag; // "01" cash, "03" credit card, "17" instant payment...
        qint64 valorCentavos = 0; // 0 = the rest of the total
    };

    NfceBuilder();

    NfceBuilder &uf(int cUF)
    {
        m_cUF = cUF;
        return *this;
    }
    NfceBuilder &cnpj(const QString &v)
    {
        m_cnpj = v;
        return *this;
    }
    NfceBuilder &razaoSocial(const QString &v)
    {
        m_razao = v;
        return *this;
    }
    NfceBuilder &serie(int v)
    {
        m_serie = v;
        return *this;
    }
    NfceBuilder &numero(qint64 v)
    {
        m_numero = v;
        return *this;
    }
    NfceBuilder &codigoNumerico(const QString &cNF8)
    {
        m_cNF = cNF8;
        return *this;
    }
    NfceBuilder &emissao(const QDateTime &dhEmi)
    {
        m_dhEmi = dhEmi;
        return *this;
    }
    NfceBuilder &tipoEmissao(int tpEmis)
    {
        m_tpEmis = tpEmis;
        return *this;
    }
    NfceBuilder &ambiente(int tpAmb)
    {
        m_tpAmb = tpAmb;
        return *this;
    }
    NfceBuilder &justificativa(const QString &xJust)
    {
        m_xJust = xJust;
        return *this;
    }
    NfceBuilder &itens(int count); // `count` typical grocery items
    NfceBuilder &itens(const QList<Item> &list)
    {
        m_itens = list;
        return *this;
    }
    NfceBuilder &pagamentos(const QList<Pagamento> &list)
    {
        m_pagamentos = list;
        return *this;
    }

    // The access key the document will carry.
    QString chave() const;
    qint64 totalCentavos() const;

    // The NFe without infNFeSupl and signature.
    QByteArray xmlSemAssinatura() const;

    // The finished document (infNFeSupl with the QR code, signed) as the
    // component's GravarXML writes it, using its certificate, CSC and services
    // table; the component's notes are cleared on the way. Throws
    // EACBrNFeException when the component cannot sign.
    QByteArray build(TACBrNFe &nfe) const;

private:
    int m_cUF = 35;
    QString m_cnpj = QStringLiteral("11222333000181");
    QString m_razao = QStringLiteral("LOJA TESTE COMERCIO LTDA");
    int m_serie = 1;
    qint64 m_numero = 1;
    QString m_cNF = QStringLiteral("12345678");
    QDateTime m_dhEmi;
    int m_tpEmis = 9;
    int m_tpAmb = 2;
    QString m_xJust = QStringLiteral("Sem comunicacao com a SEFAZ no momento da venda");
    QList<Item> m_itens;
    QList<Pagamento> m_pagamentos;
};
