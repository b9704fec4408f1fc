/*
 * Small helpers for folders, dates and state registrations, with no state of their own. The
 * registration check runs in a chain: calculaDvInscricao hands NormalizaInscricao to the
 * foundation's routine, which may call it back, and a result other than "ERR" then goes through
 * mascaraInscricao. NormalizaInscricao in turn fills with PreencheZeros.
 */
#include "nulvane/FuncoesGerais.h"

#include <QDateTime>
#include <QDir>

#include "foundation/FuncIdentificadores.h"
#include "foundation/FuncInscricao.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"

namespace nulvane {

bool IntToBool(int n)
{
    return n != 0;
}

bool DiretorioExiste(const QString &path)
{
    return !path.isEmpty() && rtl::directoryExists(path);
}

QString PreencheZeros(const QString &texto, int n)
{
    return texto.size() >= n ? texto : QString(n - texto.size(), u'0') + texto;
}

QString NormalizaInscricao(const QString &texto, int n)
{
    QString digitos = TFuncGerais::So_NumerosT(texto);
    // Read as a number: the leading zeros go.
    qsizetype zeros = 0;
    // The last digit is kept even when it is zero, so "000" becomes "0" and then n zeros. With n =
    // 5, "00123" shrinks to "123" and is filled back to "00123".
    while (zeros < digitos.size() - 1 && digitos.at(zeros) == u'0')
        ++zeros;
    digitos.remove(0, zeros);
    if (digitos.size() > n)
        return QStringLiteral("999999");
    return PreencheZeros(digitos, n);
}

bool ChecaCriaSub(const QString &lArquivo, const QString &)
{
    if (DiretorioExiste(lArquivo))
        return true;
    if (lArquivo.isEmpty())
        return false;
    return QDir().mkpath(rtl::resolvePath(lArquivo)) && DiretorioExiste(lArquivo);
}

QString Dat_Car(const QDate &dData, const QString &formatoCurto)
{
    if (!dData.isValid())
        return {};
    const QString data = rtl::FormatDateTime(formatoCurto, QDateTime(dData, QTime(0, 0)));
    // Cut by position, so day, month and year must stand in that order: "05/03/2024" has 10
    // characters and gives "240305", while "05/03/24" takes its year from position 7.
    const QString ano = data.size() > 8 ? rtl::Copy(data, 9, 2) : rtl::Copy(data, 7, 2);
    return ano + rtl::Copy(data, 4, 2) + rtl::Copy(data, 1, 2);
}

QString calculaDvInscricao(const QString &Inscricao, const QString &UF)
{
    const QString uf = UF.toUpper();
    const QString checada = TFuncGerais::calculaDvInscricao(Inscricao, uf, NormalizaInscricao);
    if (checada.isEmpty() || checada == u"ERR")
        return QStringLiteral("ERR");
    return mascaraInscricao(checada, uf);
}

QString mascaraInscricao(const QString &Inscricao, const QString &UF)
{
    return TFuncGerais::mascaraInscricao(Inscricao, UF.toUpper());
}

} // namespace nulvane
