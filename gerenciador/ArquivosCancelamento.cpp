/*
 * Finds and deletes a note's XML files by building their exact names from the key, the terminal
 * and a state token. Searches and tidying also cover the note's twin key. The overloads that take
 * a path read the folder once and pass it to the overloads that do the work.
 */
#include "gerenciador/ArquivosCancelamento.h"

#include "platform/rtl/Strings.h"
#include "posfiles/NomesXml.h"

using namespace Qt::Literals::StringLiterals;

namespace Contingencia {

namespace {

// Every version of a note and of its twin begins with these characters.
QString prefixo(const QString &nome)
{
    // In the 44-digit access key these are state 2, date 4, CNPJ 14, model 2, series 3 and number
    // 9, which add up to 34; the emission type follows.
    return rtl::Copy(nome, 1, 34);
}

} // namespace

QString MontaChaveCAN(const QString &xChave, TPastaArquivos &pasta, const QString &sName)
{
    const QString gemea = NomeXml::ChaveGemea(xChave);
    if (!NomeXml::ChaveValida(xChave) || gemea.isEmpty())
        return u"NAO"_s;
    const QString sufixo = rtl::Copy(sName, 45, 4);
    QString resultado = u"NAO"_s;
    // Of the accepted cancellations of the note and of its twin the first one
    // met stays; the pending ones are superseded by it or by the send to come.
    const auto aceita = [&](const QString &nome) {
        if (!pasta.tem(nome))
            return;
        if (resultado == u"SIM"_s)
            pasta.apaga(nome);
        else
            resultado = u"SIM"_s;
    };
    // The order decides which file survives: if the key has only "-CT-CAN-OK" and the twin has
    // "-OK-CAN-OK", the key's file stays and the twin's is deleted.
    for (const QString &chave : { xChave, gemea }) {
        const QString base = chave + sufixo + u'-';
        pasta.apaga(base + NomeXml::kCanOkCt + u".Xml"_s);
        aceita(base + NomeXml::kCanOkOk + u".Xml"_s);
        pasta.apaga(base + NomeXml::kCanCtCt + u".Xml"_s);
        aceita(base + NomeXml::kCanCtOk + u".Xml"_s);
    }
    return resultado;
}

QString MontaChaveCAN(const QString &xChave, const QString &cPastaDestino, const QString &sName)
{
    TPastaArquivos pasta(cPastaDestino, prefixo(xChave));
    return MontaChaveCAN(xChave, pasta, sName);
}

QString DescobreChave(TPastaArquivos &lPastaDestino, const QString &lArqAtual)
{
    const QString identidade = rtl::Copy(lArqAtual, 1, 48);
    const QString gemea = NomeXml::IdentidadeGemea(identidade);
    for (const QString &id : { identidade, gemea }) {
        // Without a twin the name would be just a dash and a token.
        if (id.isEmpty())
            continue;
        // The key outranks the token: a note's "-OK" is returned even when its twin has a "-CT".
        for (const QString &token : { NomeXml::kContingencia, NomeXml::kAutorizada }) {
            const QString nome = id + u'-' + token + u".Xml"_s;
            if (lPastaDestino.tem(nome))
                return lPastaDestino.caminho(nome);
        }
    }
    // This is a marker, not a path, so callers must test for it before opening anything.
    return u"CANCELAR"_s;
}

QString DescobreChave(const QString &lPastaDestino, const QString &lArqAtual)
{
    TPastaArquivos pasta(lPastaDestino, prefixo(lArqAtual));
    return DescobreChave(pasta, lArqAtual);
}

QString DescobreChaveO(TPastaArquivos &lPastaDestino, const QString &lArqAtual)
{
    return DescobreChave(lPastaDestino, lArqAtual);
}

QString DescobreChaveO(const QString &lPastaDestino, const QString &lArqAtual)
{
    return DescobreChave(lPastaDestino, lArqAtual);
}

QString MataCancelamentosCT(TPastaArquivos &cPastaDestino, const QString &SName, const QString &)
{
    // The stem already ends in the dash, so none is added. Unlike MontaChaveCAN, this leaves the
    // twin alone and also deletes "CT-CAN-OK".
    const QString stem = NomeXml::Radical(SName);
    for (const QString &token : { NomeXml::kCanOkCt, NomeXml::kCanCtCt, NomeXml::kCanCtOk })
        cPastaDestino.apaga(stem + token + u".XML"_s);
    return u"OK"_s;
}

QString MataCancelamentosCT(const QString &cPastaDestino, const QString &SName, const QString &lOrigem)
{
    TPastaArquivos pasta(cPastaDestino, prefixo(SName));
    return MataCancelamentosCT(pasta, SName, lOrigem);
}

} // namespace Contingencia
