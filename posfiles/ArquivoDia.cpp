/*
 * Turns column bytes into text or amounts, steps through a day file one line at a time, and builds
 * the names of the day files or finds them in a folder. A reader is first opened with abre and
 * then advanced with proximo until that gives false; erro then tells a plain end of file, where it
 * is empty, from a failure. Conversions try the raw bytes first and decode them only to raise an
 * error.
 */
#include "posfiles/ArquivoDia.h"

#include <algorithm>

#include <QDir>
#include <QHash>

#include "foundation/FuncIdentificadores.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/Strings.h"
#include "platform/rtl/Win1252.h"

using namespace Qt::Literals::StringLiterals;

QString CampoDia::texto() const
{
    return rtl::decodeWin1252(m_bytes);
}

bool CampoDia::tentaDireto(rtl::Currency &valor) const
{
    return rtl::TryStrToCurr(QLatin1StringView(m_bytes.data(), m_bytes.size()), valor);
}

rtl::Currency CampoDia::direto() const
{
    rtl::Currency valor;
    if (!tentaDireto(valor))
        return rtl::StrToCurr(texto()); // raises with the column's text
    return valor;
}

// Called by reduzido after tentaReduzido has failed: the conversion is repeated on decoded text
// just to raise its error, and the final throw keeps the [[noreturn]] promise.
rtl::Currency CampoDia::falhaReduzido(TFuncGerais::Programa programa) const
{
    rtl::StrToCurr(TFuncGerais::So_Numerosv(texto(), programa)); // raises with the reduced text
    throw rtl::EConvertError("'" + texto().toStdString() + "' does not convert"); // not reached: both agree
}

bool LeitorDia::abre(const QString &arquivo)
{
    // Reopening must drop the view into the previous file's line and its error, since proximo
    // fills m_erro only while it is empty.
    m_linha = {};
    m_erro.clear();
    m_ausente = !rtl::fileExists(arquivo);
    if (m_ausente) {
        m_erro = arquivo + u": arquivo não encontrado"_s;
        return false;
    }
    if (!m_leitor.open(arquivo)) {
        m_erro = m_leitor.error();
        return false;
    }
    return true;
}

bool LeitorDia::proximo()
{
    if (m_leitor.readLineBytes(m_linha))
        return true;
    m_linha = {};
    if (m_erro.isEmpty())
        m_erro = m_leitor.error();
    return false;
}

QString LeitorDia::erro() const
{
    return m_erro;
}

namespace ArquivosDia {

QString NomeLogEventos(const QString &yymmdd, const QString &pdv)
{
    return u"Log-"_s + yymmdd + u'-' + pdv + u".Log"_s;
}

QString NomeFlash(const QString &yymmdd, const QString &pdv)
{
    return u"Flash-"_s + yymmdd + u'-' + pdv + u".Log"_s;
}

QString NomeCupons(const QString &yymmdd, const QString &pdv)
{
    return u"Cupons_"_s + yymmdd + u'_' + pdv + u".Log"_s;
}

QStringList CuponsDoDia(const QString &pastaDia, const QString &yymmdd)
{
    const QDir pasta(rtl::resolvePath(pastaDia));
    if (pastaDia.isEmpty() || !pasta.exists())
        return {};
    // QDir's name filters ignore case unless told otherwise, as the server's do.
    const QStringList nomes = pasta.entryList(
        { u"Cupons_"_s + yymmdd + u'*' }, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);

    // A terminal's file is its name without the extension; of its copies the
    // ".Log" counts, else the ".Arq", else the first other one.
    const auto rank = [](const QString &nome) {
        if (nome.endsWith(u".log"_s, Qt::CaseInsensitive))
            return 0;
        if (nome.endsWith(u".arq"_s, Qt::CaseInsensitive))
            return 1;
        return 2;
    };
    QHash<QString, QString> porTerminal;
    QStringList ordem;
    for (const QString &nome : nomes) {
        const qsizetype ponto = nome.lastIndexOf(u'.');
        // The lower-cased stem is the key, so "Cupons_240105_001.Arq" and "CUPONS_240105_001.LOG"
        // meet as "cupons_240105_001"; the ".LOG" has rank 0 against 1 and replaces the other. On
        // equal ranks the first name stays.
        const QString terminal = (ponto < 0 ? nome : nome.left(ponto)).toLower();
        auto it = porTerminal.find(terminal);
        if (it == porTerminal.end()) {
            porTerminal.insert(terminal, nome);
            // QHash keeps no order, so ordem remembers the order in which terminals first
            // appeared.
            ordem.append(terminal);
        } else if (rank(nome) < rank(*it)) {
            *it = nome;
        }
    }
    QStringList arquivos;
    for (const QString &terminal : ordem)
        arquivos.append(pasta.filePath(porTerminal.value(terminal)));
    return arquivos;
}

} // namespace ArquivosDia
