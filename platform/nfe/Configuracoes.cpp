/*
 * Translates the configuration enumerations to their names and SEFAZ codes, and states to their
 * numeric codes, mostly in both directions. Names and payment codes are found by position, so
 * their order must follow the enumerations; states are searched as pairs. Unknown input gives a
 * neutral value, not an exception, and TUFConfig relies on that to refuse a state.
 */
#include "platform/nfe/Configuracoes.h"

#include <array>
#include <QCoreApplication>
#include <utility>

namespace nfe {

namespace {

// The codes have gaps (17 is followed by 21), so they cannot serve as an index.
constexpr std::array<std::pair<int, const char *>, 27> kUFs { {
    { 11, "RO" },
    { 12, "AC" },
    { 13, "AM" },
    { 14, "RR" },
    { 15, "PA" },
    { 16, "AP" },
    { 17, "TO" },
    { 21, "MA" },
    { 22, "PI" },
    { 23, "CE" },
    { 24, "RN" },
    { 25, "PB" },
    { 26, "PE" },
    { 27, "AL" },
    { 28, "SE" },
    { 29, "BA" },
    { 31, "MG" },
    { 32, "ES" },
    { 33, "RJ" },
    { 35, "SP" },
    { 41, "PR" },
    { 42, "SC" },
    { 43, "RS" },
    { 50, "MS" },
    { 51, "MT" },
    { 52, "GO" },
    { 53, "DF" },
} };

// The index is the ordinal of TpcnFormaPagamento: fpCreditoLoja (4) is "05" and fpValeAlimentacao
// (5) is "10". fpOutroCodigo (17) lies just past the end and so has no code.
constexpr std::array<const char *, 17> kPagamentos { "01", "02", "03", "04", "05", "10", "11", "12", "13",
    "14", "15", "16", "17", "18", "19", "90", "99" };

} // namespace

// In this and the following lists an entry's position is the ordinal; the compiler does not notice
// a wrong order.
template <> QStringList nomesEnumeracao<TpcnTipoEmissao>()
{
    return { QStringLiteral("teNormal"), QStringLiteral("teContingencia"), QStringLiteral("teSCAN"),
        QStringLiteral("teDPEC"), QStringLiteral("teFSDA"), QStringLiteral("teSVCAN"),
        QStringLiteral("teSVCRS"), QStringLiteral("teSVCSP"), QStringLiteral("teOffLine") };
}

template <> QStringList nomesEnumeracao<TpcnModeloDF>()
{
    return { QStringLiteral("moNFe"), QStringLiteral("moNFCe") };
}

template <> QStringList nomesEnumeracao<TpcnVersaoDF>()
{
    return { QStringLiteral("ve200"), QStringLiteral("ve300"), QStringLiteral("ve310"),
        QStringLiteral("ve400") };
}

template <> QStringList nomesEnumeracao<TSSLType>()
{
    return { QStringLiteral("LT_all"), QStringLiteral("LT_SSLv2"), QStringLiteral("LT_SSLv3"),
        QStringLiteral("LT_TLSv1"), QStringLiteral("LT_TLSv1_1"), QStringLiteral("LT_TLSv1_2"),
        QStringLiteral("LT_TLSv1_3"), QStringLiteral("LT_SSHv2") };
}

template <> QStringList nomesEnumeracao<TSSLLib>()
{
    return { QStringLiteral("libNone"), QStringLiteral("libOpenSSL"), QStringLiteral("libCapicom"),
        QStringLiteral("libCapicomDelphiSoap"), QStringLiteral("libWinCrypt"), QStringLiteral("libCustom") };
}

template <> QStringList nomesEnumeracao<TSSLCryptLib>()
{
    return { QStringLiteral("cryNone"), QStringLiteral("cryOpenSSL"), QStringLiteral("cryCapicom"),
        QStringLiteral("cryWinCrypt"), QStringLiteral("cryCNGCrypt") };
}

template <> QStringList nomesEnumeracao<TSSLHttpLib>()
{
    return { QStringLiteral("httpNone"), QStringLiteral("httpWinINet"), QStringLiteral("httpWinHttp"),
        QStringLiteral("httpOpenSSL"), QStringLiteral("httpIndy") };
}

template <> QStringList nomesEnumeracao<TSSLXmlSignLib>()
{
    return { QStringLiteral("xsNone"), QStringLiteral("xsXmlSec"), QStringLiteral("xsMsXml"),
        QStringLiteral("xsMsXmlCapicom"), QStringLiteral("xsLibXml2") };
}

// An ordinal past the listed ones is not refused: 11 gives 12.
int codigoTipoEmissao(TpcnTipoEmissao t)
{
    return t == teOffLine ? 9 : int(t) + 1;
}

TpcnTipoEmissao tipoEmissaoDoCodigo(int code)
{
    if (code == 9)
        return teOffLine;
    // The code is the ordinal plus one: 3 gives teSCAN, ordinal 2.
    if (code >= 1 && code <= 8)
        return TpcnTipoEmissao(code - 1);
    return teNormal;
}

int codigoAmbiente(TpcnTipoAmbiente a)
{
    // Any value other than taHomologacao, even an unlisted ordinal, counts as production.
    return a == taHomologacao ? 2 : 1;
}

QString codigoFormaPagamento(TpcnFormaPagamento f)
{
    const int i = int(f);
    // The range test comes before the access because a cast from a stored number can hold any int.
    return i >= 0 && i < int(kPagamentos.size()) ? QString::fromLatin1(kPagamentos[size_t(i)]) : QString();
}

TpcnFormaPagamento formaPagamentoDoCodigo(const QString &code)
{
    // Codes compare as text: "1" is not "01" and gives fpOutroCodigo.
    for (size_t i = 0; i < kPagamentos.size(); ++i)
        if (code == QLatin1String(kPagamentos[i]))
            return TpcnFormaPagamento(i);
    return fpOutroCodigo;
}

int codigoUF(const QString &uf)
{
    // The comparison is case-sensitive, so "sp" gives 0.
    for (const auto &[code, sigla] : kUFs)
        if (uf == QLatin1String(sigla))
            return code;
    return 0;
}

QString siglaUF(int codigo)
{
    for (const auto &[code, sigla] : kUFs)
        if (code == codigo)
            return QString::fromLatin1(sigla);
    return {};
}

QString pastaSchemas(const TArquivosConf &arquivos)
{
    // A path of spaces alone counts as empty; a given path is returned trimmed, without checking
    // that it exists.
    const QString p = arquivos.PathSchemas.trimmed();
    return p.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/Schemas") : p;
}

} // namespace nfe

// Relies on 0 not being the code of a state. A refused value raises no error, so a caller that
// must know has to read the state back.
TUFConfig &TUFConfig::operator=(const QString &uf)
{
    if (nfe::codigoUF(uf) != 0)
        m_uf = uf;
    return *this;
}
