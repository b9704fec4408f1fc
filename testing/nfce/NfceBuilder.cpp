/*
 * Generates a complete NFC-e test document from a few settings, with made-up items and fixed shop
 * data. Amounts are kept as integers, cents for money and thousandths for quantities, and become
 * decimal text only when written, so item values, totals and payments agree to the cent.
 * xmlSemAssinatura assembles the XML around the access key from chave, and build has the component
 * sign it. Key and totals are recomputed on each call, so a setting changed between calls changes
 * the document too.
 */
#include "testing/nfce/NfceBuilder.h"

#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/TACBrNFe.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/rtl/DateTime.h"

namespace {

// 1205 becomes "12.05"; the padding keeps the zero of the cents. Expects a non-negative amount,
// since a negative remainder would bring its own sign.
QString money(qint64 cents)
{
    return QString::number(cents / 100) + u'.' + QString::number(cents % 100).rightJustified(2, u'0');
}

QString decimals(qint64 value, int scaleDigits, int shownDigits)
{
    // value is in units of 10^-scaleDigits; shown with shownDigits decimals.
    qint64 div = 1;
    // After this loop div is 10^scaleDigits, which splits value into its whole and fractional
    // parts.
    for (int i = 0; i < scaleDigits; ++i)
        div *= 10;
    // Left padding restores zeros lost by the division, right padding adds decimals: 1500 with 3
    // and 4 gives "1.5000". Digits beyond shownDigits are cut off, not rounded.
    QString frac = QString::number(value % div).rightJustified(scaleDigits, u'0');
    frac = frac.leftJustified(shownDigits, u'0').left(shownDigits);
    return QString::number(value / div) + u'.' + frac;
}

QString el(const char *name, const QString &value)
{
    return u'<' + QLatin1String(name) + u'>' + nfe::escape(value) + QStringLiteral("</") + QLatin1String(name)
        + u'>';
}

// Thousandths times cents, brought back to cents with halves rounded up: 1500 x 349 = 523500, plus
// 500, divided by 1000 gives 524.
qint64 itemTotal(const NfceBuilder::Item &i)
{
    return (i.quantidadeMil * i.precoCentavos + 500) / 1000;
}

} // namespace

NfceBuilder::NfceBuilder()
{
    const QDateTime now = rtl::Now();
    // Drops the milliseconds and labels the clock reading as UTC-3 without converting it, so the
    // local hour appears in the note as it stands.
    m_dhEmi = QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()),
        Qt::OffsetFromUTC, -3 * 3600);
    itens(10);
}

// Replaces the current items. Names and NCM codes repeat after ten, while product codes and prices
// keep rising, so larger counts still give distinct products.
NfceBuilder &NfceBuilder::itens(int count)
{
    static const char *names[] = { "ARROZ TIPO 1 5KG", "FEIJAO CARIOCA 1KG", "ACUCAR REFINADO 1KG",
        "CAFE TORRADO 500G", "OLEO DE SOJA 900ML", "LEITE INTEGRAL 1L", "MACARRAO ESPAGUETE 500G",
        "FARINHA DE TRIGO 1KG", "SAL REFINADO 1KG", "BISCOITO MAIZENA 400G" };
    static const char *ncms[] = { "10063021", "07133319", "17019900", "09012100", "15079011", "04012010",
        "19021900", "11010010", "25010020", "19053100" };
    m_itens.clear();
    for (int i = 0; i < count; ++i) {
        Item it;
        it.codigo = QString::number(1001 + i);
        it.descricao = QString::fromLatin1(names[i % 10]);
        it.ncm = QString::fromLatin1(ncms[i % 10]);
        // Quantities cycle through 1, 2 and 3 units while the price rises by 1.25: the first three
        // items are 1 x 3.49, 2 x 4.74 and 3 x 5.99.
        it.quantidadeMil = 1000 * (1 + i % 3);
        it.precoCentavos = 349 + 125 * i;
        m_itens.append(it);
    }
    return *this;
}

// Adds the already rounded item values, so the note total equals the sum of the vProd fields. For
// itens(3) that is 349 + 948 + 1797 = 3094 cents.
qint64 NfceBuilder::totalCentavos() const
{
    qint64 total = 0;
    for (const Item &i : m_itens)
        total += itemTotal(i);
    return total;
}

// Year and month come from the emission date, and the same fields are written into ide; both must
// keep using the same members or the key would contradict the document.
QString NfceBuilder::chave() const
{
    return nfe::montarChave(
        m_cUF, m_dhEmi.date().year(), m_dhEmi.date().month(), m_cnpj, 65, m_serie, m_numero, m_tpEmis, m_cNF);
}

QByteArray NfceBuilder::xmlSemAssinatura() const
{
    const QString key = chave();
    const QString dhEmi = nfe::formatarDataHoraUTC(m_dhEmi);
    QString ide = el("cUF", QString::number(m_cUF)) + el("cNF", m_cNF)
        + el("natOp", QStringLiteral("VENDA AO CONSUMIDOR")) + el("mod", QStringLiteral("65"))
        + el("serie", QString::number(m_serie)) + el("nNF", QString::number(m_numero)) + el("dhEmi", dhEmi)
        + el("tpNF", QStringLiteral("1")) + el("idDest", QStringLiteral("1"))
        + el("cMunFG", QStringLiteral("3550308")) + el("tpImp", QStringLiteral("4"))
        + el("tpEmis", QString::number(m_tpEmis)) + el("cDV", key.right(1))
        + el("tpAmb", QString::number(m_tpAmb)) + el("finNFe", QStringLiteral("1"))
        + el("indFinal", QStringLiteral("1")) + el("indPres", QStringLiteral("1"))
        + el("procEmi", QStringLiteral("0")) + el("verProc", QStringLiteral("PDV 4.2.1"));
    // An emission type other than 1 means contingency, which needs its start time and reason; the
    // start is set ten minutes before emission.
    if (m_tpEmis != 1)
        ide += el("dhCont", nfe::formatarDataHoraUTC(m_dhEmi.addSecs(-600))) + el("xJust", m_xJust);

    // The state follows m_cUF, with SP when siglaUF returns nothing, but the city stays the same
    // whatever the state.
    const QString emitente = el("CNPJ", m_cnpj) + el("xNome", m_razao)
        + el("xFant", QStringLiteral("LOJA TESTE")) + QStringLiteral("<enderEmit>")
        + el("xLgr", QStringLiteral("RUA DAS FLORES")) + el("nro", QStringLiteral("100"))
        + el("xBairro", QStringLiteral("CENTRO")) + el("cMun", QStringLiteral("3550308"))
        + el("xMun", QStringLiteral("SAO PAULO"))
        + el("UF", nfe::siglaUF(m_cUF).isEmpty() ? QStringLiteral("SP") : nfe::siglaUF(m_cUF))
        + el("CEP", QStringLiteral("01001000")) + el("cPais", QStringLiteral("1058"))
        + el("xPais", QStringLiteral("BRASIL")) + el("fone", QStringLiteral("1133334444"))
        + QStringLiteral("</enderEmit>") + el("IE", QStringLiteral("111222333444"))
        + el("CRT", QStringLiteral("1"));

    QString det;
    for (int n = 0; n < m_itens.size(); ++n) {
        const Item &it = m_itens[n];
        // SEFAZ wants this text in the first item of a homologation note.
        const QString desc = n == 0 && m_tpAmb == 2
            ? QStringLiteral("NOTA FISCAL EMITIDA EM AMBIENTE DE HOMOLOGACAO - SEM VALOR FISCAL")
            : it.descricao;
        // Quantity goes from thousandths to 4 decimals and price from cents to 10, so 349 becomes
        // "3.4900000000".
        const QString qty = decimals(it.quantidadeMil, 3, 4);
        const QString unit = decimals(it.precoCentavos, 2, 10);
        det += QStringLiteral("<det nItem=\"") + QString::number(n + 1) + QStringLiteral("\"><prod>")
            + el("cProd", it.codigo) + el("cEAN", QStringLiteral("SEM GTIN")) + el("xProd", desc)
            + el("NCM", it.ncm) + el("CFOP", QStringLiteral("5102")) + el("uCom", QStringLiteral("UN"))
            + el("qCom", qty) + el("vUnCom", unit) + el("vProd", money(itemTotal(it)))
            + el("cEANTrib", QStringLiteral("SEM GTIN")) + el("uTrib", QStringLiteral("UN"))
            + el("qTrib", qty) + el("vUnTrib", unit) + el("indTot", QStringLiteral("1"))
            + QStringLiteral("</prod><imposto>") + QStringLiteral("<ICMS><ICMSSN102>")
            + el("orig", QStringLiteral("0")) + el("CSOSN", QStringLiteral("102"))
            + QStringLiteral("</ICMSSN102></ICMS><PIS><PISNT>") + el("CST", QStringLiteral("07"))
            + QStringLiteral("</PISNT></PIS><COFINS><COFINSNT>") + el("CST", QStringLiteral("07"))
            + QStringLiteral("</COFINSNT></COFINS></imposto></det>");
    }

    // With discount, freight and taxes at zero, vProd and vNF carry the same amount.
    const qint64 total = totalCentavos();
    const QString zero = QStringLiteral("0.00");
    const QString tot = QStringLiteral("<total><ICMSTot>") + el("vBC", zero) + el("vICMS", zero)
        + el("vICMSDeson", zero) + el("vFCP", zero) + el("vBCST", zero) + el("vST", zero) + el("vFCPST", zero)
        + el("vFCPSTRet", zero) + el("vProd", money(total)) + el("vFrete", zero) + el("vSeg", zero)
        + el("vDesc", zero) + el("vII", zero) + el("vIPI", zero) + el("vIPIDevol", zero) + el("vPIS", zero)
        + el("vCOFINS", zero) + el("vOutro", zero) + el("vNF", money(total))
        + QStringLiteral("</ICMSTot></total>");

    // Without configured payments, a single one of type 01 is used; its 0 makes the loop below
    // fill in the full total.
    QList<Pagamento> pags = m_pagamentos;
    if (pags.isEmpty())
        pags = { { QStringLiteral("01"), 0 } };
    QString pag = QStringLiteral("<pag>");
    qint64 paid = 0;
    for (int i = 0; i < pags.size(); ++i) {
        qint64 v = pags[i].valorCentavos;
        // Zero stands for whatever is still owed: with a total of 3094, payments of 1000 and 0
        // become 1000 and 2094. qMax keeps the amount from going negative once the note is
        // overpaid.
        if (v == 0)
            v = qMax<qint64>(total - paid, 0);
        paid += v;
        pag += QStringLiteral("<detPag>") + el("tPag", pags[i].tPag) + el("vPag", money(v))
            + QStringLiteral("</detPag>");
    }
    // Change is written only on overpayment: 5000 paid on 3094 gives a vTroco of 19.06.
    if (paid > total)
        pag += el("vTroco", money(paid - total));
    pag += QStringLiteral("</pag>");

    // The groups follow the fixed sequence of the NF-e schema, so a new one must go in at its
    // schema position. The Id is "NFe" plus the key.
    const QString xml = QLatin1String(nfe::kXmlDeclaration) + QStringLiteral("<NFe xmlns=\"")
        + QLatin1String(nfe::kNfeNamespace) + QStringLiteral("\"><infNFe versao=\"4.00\" Id=\"NFe") + key
        + QStringLiteral("\"><ide>") + ide + QStringLiteral("</ide><emit>") + emitente
        + QStringLiteral("</emit>") + det + tot + QStringLiteral("<transp><modFrete>9</modFrete></transp>")
        + pag + QStringLiteral("<infAdic><infCpl>Obrigado pela preferencia</infCpl></infAdic>")
        + QStringLiteral("</infNFe></NFe>");
    return xml.toUtf8();
}

// Clearing first makes Items[0] this document. The signed XML is taken out before the second
// Clear, because nota refers to an entry of that list.
QByteArray NfceBuilder::build(TACBrNFe &nfe) const
{
    nfe.NotasFiscais.Clear();
    nfe.NotasFiscais.LoadFromString(xmlSemAssinatura());
    NotaFiscal &nota = nfe.NotasFiscais.Items[0];
    nota.Assinar();
    const QByteArray result = nota.XML();
    nfe.NotasFiscais.Clear();
    return result;
}
