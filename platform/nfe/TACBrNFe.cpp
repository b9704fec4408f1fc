#include "platform/nfe/TACBrNFe.h"

#include <QCoreApplication>
#include <QFileInfo>

#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/Falhas.h"
#include "platform/nfe/SchemaValidator.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/XmlSigner.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

namespace {

// TWebServices learns its owner when it offers setOwner; until then it is a
// placeholder and nothing is called.
template <typename W> void attachOwner(W &w, TACBrNFe *owner)
{
    if constexpr (requires { w.setOwner(owner); })
        w.setOwner(owner);
}

} // namespace

// ---------------------------------------------------------------- TACBrNFe

TACBrNFe::TACBrNFe()
    : SSL(Configuracoes)
    , NotasFiscais(Configuracoes, SSL)
    , EventoNFe(Configuracoes, SSL)
{
    nfe::initXmlLibraries();
    attachOwner(WebServices, this);
}

TACBrNFe::~TACBrNFe() = default;

void TACBrNFe::setStatus(TStatusACBrNFe status)
{
    m_status = status;
    if (OnStatusChange)
        OnStatusChange();
}

QString TACBrNFe::PathSchemas() const
{
    return nfe::pastaSchemas(Configuracoes.Arquivos);
}

QString TACBrNFe::ValidarSchema(const QByteArray &xml, const QString &schemaFile) const
{
    return nfe::SchemaValidator(PathSchemas()).validar(xml, schemaFile);
}

void TACBrNFe::ValidarOuLevantar(const QByteArray &xml, const QString &schemaFile) const
{
    const QString error = ValidarSchema(xml, schemaFile);
    if (!error.isEmpty())
        throw EACBrNFeException(error);
}

nfe::TabelaServicos TACBrNFe::Servicos() const
{
    return nfe::TabelaServicos(Configuracoes.Arquivos.ArquivoServicos);
}

QString TACBrNFe::TratarTexto(const QString &s) const
{
    return nfe::tratarTexto(Configuracoes.Geral, s);
}

QByteArray TACBrNFe::Assinar(const QByteArray &xml, const char *elemento)
{
    return nfe::XmlSigner::signDocument(xml, elemento, SSL.certificadoValido());
}

QByteArray TACBrNFe::GerarInutilizacao(const QString &CNPJ, const QString &Justificativa, int Ano, int Modelo,
    int Serie, int NumeroInicial, int NumeroFinal)
{
    const QString cnpj = CNPJ.trimmed();
    if (!nfe::cnpjValido(cnpj))
        throw EACBrNFeException(QStringLiteral("CNPJ: ") + cnpj + QStringLiteral(", inválido."));
    // The length rule counts the text as typed, blanks inside included; only
    // line breaks and tabs, which SEFAZ's text type refuses, become blanks.
    QString typed = Justificativa;
    for (QChar &c : typed)
        if (c.isSpace())
            c = u' ';
    const QString just = TratarTexto(typed.trimmed());
    if (just.size() < 15)
        throw EACBrNFeException(QStringLiteral(
            "Informar uma Justificativa para Inutilização de numeração com no mínimo 15 caracteres"));
    if (just.size() > 255)
        throw EACBrNFeException(QStringLiteral("Justificativa da Inutilização com mais de 255 caracteres"));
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
    const int cUF = nfe::codigoUF(Configuracoes.WebServices.UF.value());
    const QString ano = QString::number(Ano % 100).rightJustified(2, u'0');
    const QString id = QStringLiteral("ID") + QString::number(cUF) + ano + cnpj
        + QString::number(Modelo).rightJustified(2, u'0') + QString::number(Serie).rightJustified(3, u'0')
        + QString::number(NumeroInicial).rightJustified(9, u'0')
        + QString::number(NumeroFinal).rightJustified(9, u'0');
    const QString xml = QStringLiteral("<inutNFe xmlns=\"") + QLatin1String(nfe::kNfeNamespace)
        + QStringLiteral("\" versao=\"4.00\"><infInut Id=\"") + id + QStringLiteral("\"><tpAmb>")
        + QString::number(nfe::codigoAmbiente(Configuracoes.WebServices.Ambiente))
        + QStringLiteral("</tpAmb><xServ>INUTILIZAR</xServ><cUF>") + QString::number(cUF)
        + QStringLiteral("</cUF><ano>") + ano + QStringLiteral("</ano><CNPJ>") + cnpj
        + QStringLiteral("</CNPJ><mod>") + QString::number(Modelo) + QStringLiteral("</mod><serie>")
        + QString::number(Serie) + QStringLiteral("</serie><nNFIni>") + QString::number(NumeroInicial)
        + QStringLiteral("</nNFIni><nNFFin>") + QString::number(NumeroFinal)
        + QStringLiteral("</nNFFin><xJust>") + nfe::escape(just)
        + QStringLiteral("</xJust></infInut></inutNFe>");
    InutNFe = TInutNFe { id, cnpj, just, Ano, Modelo, Serie, NumeroInicial, NumeroFinal, {} };
    InutNFe.XML = Assinar(xml.toUtf8(), "infInut");
    return InutNFe.XML;
}
