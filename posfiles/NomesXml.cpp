/*
 * Takes NFC-e file names apart by fixed one-based character positions, recognises their status
 * tokens, and builds the folder paths the files belong in. The cutting functions do not check the
 * name's shape; DiaValido and ChaveValida are separate tests that a caller has to make itself.
 */
#include "posfiles/NomesXml.h"

#include "foundation/ObjetoIni.h"

#include "platform/nfe/ChaveAcesso.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"

namespace NomeXml {

QString Chave(const QString &nome)
{
    return rtl::Copy(nome, 1, 44);
}

QString Identidade(const QString &nome)
{
    return rtl::Copy(nome, 1, 48);
}

QString Radical(const QString &nome)
{
    return rtl::Copy(nome, 1, 49);
}

QString Terminal(const QString &nome)
{
    return rtl::Copy(nome, 46, 3);
}

QString Serie(const QString &nome)
{
    return rtl::Copy(nome, 23, 3);
}

bool SerieNFI(const QString &serie)
{
    // Text order matches number order just because a series has three digits: "799" fails, "800"
    // passes, and an empty series fails.
    return serie.compare(QLatin1String("800")) >= 0;
}

bool Cancelamento(const QString &nome)
{
    return nome.contains(kCancelamento);
}

bool CancelamentoPendente(const QString &nome)
{
    return nome.contains(kCanOkCt) || nome.contains(kCanCtCt);
}

QString StatusRecusa(const QString &nome)
{
    const qsizetype at = rtl::Pos(QStringLiteral("ER."), nome);
    // The position is one-based, with 0 for not found; adding 3 steps over "ER." itself, so
    // "ER.539.XML" gives "539".
    return at == 0 ? QString() : rtl::Copy(nome, at + 3, 3);
}

QString ChaveGemea(const QString &chave)
{
    return nfe::chaveGemea(chave);
}

QString IdentidadeGemea(const QString &nome)
{
    const QString gemea = ChaveGemea(Chave(nome));
    // 44 characters plus 4 make 48, the same shape as Identidade, so the two can be compared
    // directly.
    return gemea.isEmpty() ? QString() : gemea + rtl::Copy(nome, 45, 4);
}

bool DiaValido(const QString &dia)
{
    // Checks the form, not the calendar: kDiaIlegivel, "888888", passes too.
    return dia.size() == 6 && rtl::allAsciiDigits(dia);
}

bool ChaveValida(const QString &chave)
{
    return chave.size() == 44 && rtl::allAsciiDigits(chave);
}

QString PastaDia(const QString &gravacao, const QString &dia)
{
    return rtl::withSeparator(gravacao) + dia + u'/';
}

QString PastaContingencia(const QString &gravacao)
{
    return rtl::withSeparator(gravacao) + QStringLiteral("Contingencia/");
}

QString PastaDia(const QString &dia)
{
    return PastaDia(TFuncGerais::Gravacao(), dia);
}

QString PastaDiaIlegivel(const QString &gravacao)
{
    return PastaDia(gravacao, kDiaIlegivel);
}

QString PastaErro(const QString &pastaDia)
{
    return rtl::withSeparator(pastaDia) + QStringLiteral("ContingenciaErro/");
}

} // namespace NomeXml
