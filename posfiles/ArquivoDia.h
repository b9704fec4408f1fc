#pragma once

#include <algorithm>

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include "foundation/FuncIdentificadores.h"
#include "foundation/Programa.h"
#include "platform/rtl/Currency.h"
#include "platform/rtl/TextFile.h"

// What the three day files of a terminal (terminal event log, cash flash and
// coupon file) have in common: their names, one column of a record, and reading
// a file record by record. A record is a view of the line's Windows-1252 bytes,
// one byte per character, so column positions are byte positions and nothing is
// decoded or converted until a reader asks for it: a day of hundreds of thousands
// of lines is read at the speed of the disk.

// One column of a record: the characters from a 1-based position, as many as the
// line holds (a column beyond the end of a shorter line reads short or empty).
class CampoDia final
{
public:
    CampoDia() = default;
    explicit CampoDia(QByteArrayView bytes)
        : m_bytes(bytes)
    {
    }

    // The characters from position pos (1-based) on, at most tamanho of them,
    // with Copy's clamping: a position below 1 counts as 1.
    static CampoDia corta(QByteArrayView linha, qsizetype pos, qsizetype tamanho)
    {
        const qsizetype inicio = std::clamp<qsizetype>(pos - 1, 0, linha.size());
        return CampoDia(linha.sliced(inicio, std::clamp<qsizetype>(tamanho, 0, linha.size() - inicio)));
    }
    // From position pos to the end of the line.
    static CampoDia resto(QByteArrayView linha, qsizetype pos) { return corta(linha, pos, linha.size()); }

    QByteArrayView bytes() const { return m_bytes; }
    qsizetype tamanho() const { return m_bytes.size(); }
    bool vazio() const { return m_bytes.isEmpty(); }
    // The column's first character as its byte, '\0' when the column is empty.
    char primeiro() const { return m_bytes.isEmpty() ? '\0' : m_bytes.front(); }

    // The characters, decoded.
    QString texto() const;

    // Exact, case-sensitive comparison with an ASCII text (codes, type letters).
    bool operator==(QByteArrayView ascii) const
    {
        return m_bytes.size() == ascii.size() && std::equal(m_bytes.begin(), m_bytes.end(), ascii.begin());
    }

    // Direct conversion: the column's text itself as a decimal-comma amount
    // (blanks around it allowed). Raises rtl::EConvertError with the text when it
    // is no such number; tentaDireto gives false instead and leaves valor.
    rtl::Currency direto() const;
    bool tentaDireto(rtl::Currency &valor) const;

    // Reduced conversion: the column reduced by the program's So_Numerosv and then
    // converted. Raises rtl::EConvertError with the reduced text when that does
    // not convert (two decimal commas, a comma without digits); tentaReduzido
    // gives false instead and leaves valor.
    rtl::Currency reduzido(TFuncGerais::Programa programa) const
    {
        rtl::Currency valor;
        return tentaReduzido(programa, valor) ? valor : falhaReduzido(programa);
    }
    bool tentaReduzido(TFuncGerais::Programa programa, rtl::Currency &valor) const
    {
        return TFuncGerais::ValorReduzido(m_bytes, programa, valor);
    }

private:
    [[noreturn]] rtl::Currency falhaReduzido(TFuncGerais::Programa programa) const;

    QByteArrayView m_bytes;
};

// Reads one day file line by line. A record is valid until the next call of
// proximo(). Never raises.
class LeitorDia
{
public:
    LeitorDia() = default;
    LeitorDia(const LeitorDia &) = delete;
    LeitorDia &operator=(const LeitorDia &) = delete;

    // Opens the file (its name matched without regard to case). False when it
    // cannot be read: ausente() tells a missing file from one that failed to
    // open (erro()).
    bool abre(const QString &arquivo);
    // The next line; false at the end of the file or when reading failed, which
    // erro() then tells.
    bool proximo();
    // The current line's bytes, without its line end.
    QByteArrayView linha() const { return m_linha; }

    bool ausente() const { return m_ausente; }
    QString erro() const;

private:
    rtl::TextLineReader m_leitor;
    QByteArrayView m_linha;
    bool m_ausente = false;
    QString m_erro;
};

// Names of a terminal's day files inside the day folder: yymmdd is the day,
// pdv the three-digit terminal number.
namespace ArquivosDia {

QString NomeLogEventos(const QString &yymmdd, const QString &pdv); // "Log-" + day + "-" + pdv + ".Log"
QString NomeFlash(const QString &yymmdd, const QString &pdv); // "Flash-" + day + "-" + pdv + ".Log"
QString NomeCupons(const QString &yymmdd, const QString &pdv); // "Cupons_" + day + "_" + pdv + ".Log"

// The coupon files of the day in pastaDia (a folder ending with "/"): every file
// whose name begins with "Cupons_" + yymmdd, without regard to case, taken once
// per terminal. A ".Arq" copy that lies beside its ".Log" stands in for nothing
// and is left out; alone it stands in for the missing ".Log". Full paths, in
// name order; empty when the folder is missing.
QStringList CuponsDoDia(const QString &pastaDia, const QString &yymmdd);

} // namespace ArquivosDia
