#include "platform/nfe/Configuracoes.h"

#include <array>
#include <utility>

namespace nfe {

namespace {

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

constexpr std::array<const char *, 17> kPagamentos { "01", "02", "03", "04", "05", "10", "11", "12", "13",
    "14", "15", "16", "17", "18", "19", "90", "99" };

} // namespace

int codigoTipoEmissao(TpcnTipoEmissao t)
{
    return t == teOffLine ? 9 : int(t) + 1;
}

TpcnTipoEmissao tipoEmissaoDoCodigo(int code)
{
    if (code == 9)
        return teOffLine;
    if (code >= 1 && code <= 8)
        return TpcnTipoEmissao(code - 1);
    return teNormal;
}

int codigoAmbiente(TpcnTipoAmbiente a)
{
    return a == taHomologacao ? 2 : 1;
}

QString codigoFormaPagamento(TpcnFormaPagamento f)
{
    const int i = int(f);
    return i >= 0 && i < int(kPagamentos.size()) ? QString::fromLatin1(kPagamentos[size_t(i)]) : QString();
}

TpcnFormaPagamento formaPagamentoDoCodigo(const QString &code)
{
    for (size_t i = 0; i < kPagamentos.size(); ++i)
        if (code == QLatin1String(kPagamentos[i]))
            return TpcnFormaPagamento(i);
    return fpOutroCodigo;
}

int codigoUF(const QString &uf)
{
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

} // namespace nfe

TUFConfig &TUFConfig::operator=(const QString &uf)
{
    if (nfe::codigoUF(uf) != 0)
        m_uf = uf;
    return *this;
}
