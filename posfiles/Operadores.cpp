/*
 * Builds, scrambles and reads the fixed-position records of the operator table. Embaralha and
 * Operador::De use the same key, so what one stores the other can read back. The accessors cut the
 * unscrambled record by position, which means that Registro, the constants and the accessors must
 * change together.
 */
#include "posfiles/Operadores.h"

#include "foundation/FuncEmbaralhador.h"
#include "foundation/FuncIdentificadores.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/TextFile.h"
#include "posfiles/ArquivosMestre.h"

namespace Operadores {

namespace {

constexpr int kChaveEmbaralhador = 11;
constexpr int kTamanhoNome = 30;
// One-based: 15 zeros, 13 password digits and the function letter fill characters 1 to 29.
constexpr int kPosicaoNome = 30;
constexpr int kMenorLinha = 9;

} // namespace

QString SenhaAutomatica(const QDateTime &quando)
{
    const QString data = rtl::DateToStr(quando.date()); // dd/mm/yyyy
    const QString hora = rtl::TimeToStr(quando.time()); // hh:mm:ss
    // Six two-digit pieces make 12 digits; the check digit brings the password to the 13 that the
    // record layout reserves.
    const QString base = rtl::Copy(data, 9, 2) + rtl::Copy(hora, 1, 2) + rtl::Copy(data, 1, 2)
        + rtl::Copy(hora, 7, 2) + rtl::Copy(data, 4, 2) + rtl::Copy(hora, 4, 2);
    return base + TFuncGerais::Dv_Ean(base);
}

QString Registro(const QString &senha, QChar funcao, const QString &nome)
{
    return QString(15, u'0') + senha + funcao + TFuncGerais::CompletaBrancosDireita(nome, kTamanhoNome)
        + u'A';
}

QString ChaveNome(const QString &nome)
{
    // 28 zeros and one letter stand in for the 29 characters before the name, so the name is
    // scrambled at the position it has in a stored record.
    const QString registro
        = QString(28, u'0') + u'O' + TFuncGerais::CompletaBrancosDireita(nome, kTamanhoNome);
    return rtl::Copy(Embaralha(registro), kPosicaoNome, kTamanhoNome);
}

QString Embaralha(const QString &registro)
{
    return TFuncGerais::EncryptSTR(registro, kChaveEmbaralhador);
}

Operador Operador::De(const QString &linha)
{
    // The values follow the order of the struct's fields, stored line first; reordering the fields
    // would swap them silently.
    return { linha, TFuncGerais::DecryptSTR(linha, kChaveEmbaralhador) };
}

bool Operador::ativo() const
{
    return registro.endsWith(u'A');
}

QChar Operador::funcao() const
{
    // Character 29 is index 28; the size test keeps a short record from being read past its end
    // and gives a null character instead.
    return registro.size() >= 29 ? registro.at(28) : QChar();
}

QString Operador::nome() const
{
    return rtl::Copy(registro, kPosicaoNome, kTamanhoNome);
}

QString Operador::codigo() const
{
    return rtl::Copy(registro, 15, 14);
}

QString Operador::senha() const
{
    return rtl::Copy(registro, 16, 13);
}

QString LeOperadores(const QString &arquivo, QList<Operador> &operadores)
{
    rtl::TextLineReader reader;
    if (!rtl::fileExists(arquivo) || !reader.open(arquivo))
        return TFuncGerais::ErroDeAcesso(arquivo);
    QString linha;
    while (reader.readLine(linha)) {
        // Only the length test uses the trimmed text. The line itself goes on untrimmed, since
        // losing leading blanks would shift every position.
        if (rtl::Trim(linha).size() < kMenorLinha)
            continue;
        // The list is not cleared first, so people already in it stay ahead of those read here.
        operadores.append(Operador::De(linha));
    }
    if (!reader.error().isEmpty())
        return TFuncGerais::ErroDeAcesso(arquivo);
    return QStringLiteral("OK");
}

} // namespace Operadores
