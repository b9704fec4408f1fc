/*
 * Checks the arguments of a number-range invalidation, composes the inutNFe 4.00 request as text
 * and signs it. The checks come before anything is written to the caller's TInutNFe, so refused
 * arguments leave the last request as it was. State and environment come from the configuration,
 * the certificate from the TSSL. The same values build both the Id and the elements.
 */
#include "platform/nfe/Inutilizacao.h"

#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/NFeException.h"
#include "platform/nfe/SSL.h"
#include "platform/nfe/TextoSefaz.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/XmlSigner.h"

namespace nfe {

QByteArray gerarInutilizacao(TInutNFe &inut, const TConfiguracoes &configuracoes, TSSL &ssl,
    const QString &CNPJ, const QString &Justificativa, int Ano, int Modelo, int Serie, int NumeroInicial,
    int NumeroFinal)
{
    const QString cnpj = CNPJ.trimmed();
    if (!cnpjValido(cnpj))
        throw EACBrNFeException(QStringLiteral("CNPJ: ") + cnpj + QStringLiteral(", inválido."));
    // The length rule counts the text as typed, blanks inside included; only
    // line breaks and tabs, which SEFAZ's text type refuses, become blanks.
    QString typed = Justificativa;
    for (QChar &c : typed)
        if (c.isSpace())
            c = u' ';
    const QString just = tratarTexto(configuracoes.Geral, typed.trimmed());
    // Measured on the result of tratarTexto with the outer blanks already gone, so a short reason
    // padded with blanks at its ends does not reach 15 that way.
    if (just.size() < 15)
        throw EACBrNFeException(QStringLiteral(
            "Informar uma Justificativa para Inutilização de numeração com no mínimo 15 caracteres"));
    if (just.size() > 255)
        throw EACBrNFeException(QStringLiteral("Justificativa da Inutilização com mais de 255 caracteres"));
    // Both 0 to 99 and 2000 to 2099 pass; 1999 or 124 is refused, since the cut to two digits
    // below would make it read as another year.
    if (Ano < 0 || (Ano > 99 && (Ano < 2000 || Ano > 2099)))
        throw EACBrNFeException(QStringLiteral("Ano da Inutilização inválido: ") + QString::number(Ano));
    if (Modelo != 55 && Modelo != 65)
        throw EACBrNFeException(
            QStringLiteral("Modelo da Inutilização inválido: ") + QString::number(Modelo));
    if (Serie < 0 || Serie > 999)
        throw EACBrNFeException(QStringLiteral("Série da Inutilização inválida: ") + QString::number(Serie));
    if (NumeroInicial < 1 || NumeroInicial > 999999999 || NumeroFinal < 1 || NumeroFinal > 999999999)
        throw EACBrNFeException(QStringLiteral("Numeração da Inutilização inválida: %1 a %2")
                                    .arg(NumeroInicial)
                                    .arg(NumeroFinal));
    const int cUF = codigoUF(configuracoes.WebServices.UF.value());
    const QString ano = QString::number(Ano % 100).rightJustified(2, u'0');
    // Numbers are zero-filled here but not in the elements below: model 55, series 1, numbers 10
    // to 12 end the Id as 55 001 000000010 000000012, while serie, nNFIni and nNFFin are written
    // as 1, 10 and 12.
    const QString id = QStringLiteral("ID") + QString::number(cUF) + ano + cnpj
        + QString::number(Modelo).rightJustified(2, u'0') + QString::number(Serie).rightJustified(3, u'0')
        + QString::number(NumeroInicial).rightJustified(9, u'0')
        + QString::number(NumeroFinal).rightJustified(9, u'0');
    const QString xml = QStringLiteral("<inutNFe xmlns=\"") + QLatin1String(kNfeNamespace)
        + QStringLiteral("\" versao=\"4.00\"><infInut Id=\"") + id + QStringLiteral("\"><tpAmb>")
        + QString::number(codigoAmbiente(configuracoes.WebServices.Ambiente))
        + QStringLiteral("</tpAmb><xServ>INUTILIZAR</xServ><cUF>") + QString::number(cUF)
        + QStringLiteral("</cUF><ano>") + ano + QStringLiteral("</ano><CNPJ>") + cnpj
        + QStringLiteral("</CNPJ><mod>") + QString::number(Modelo) + QStringLiteral("</mod><serie>")
        + QString::number(Serie) + QStringLiteral("</serie><nNFIni>") + QString::number(NumeroInicial)
        + QStringLiteral("</nNFIni><nNFFin>") + QString::number(NumeroFinal)
        + QStringLiteral("</nNFFin><xJust>") + escape(just) + QStringLiteral("</xJust></infInut></inutNFe>");
    // XML starts empty and is set after signing. If the certificate or the signature raises,
    // `inut` holds the new fields without signed bytes, not the XML of an earlier request.
    inut = TInutNFe { id, cnpj, just, Ano, Modelo, Serie, NumeroInicial, NumeroFinal, {} };
    inut.XML = XmlSigner::signDocument(xml.toUtf8(), "infInut", ssl.certificadoValido());
    return inut.XML;
}

} // namespace nfe
