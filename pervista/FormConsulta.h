#pragma once

#include "foundation/FormPadrao.h"

#include <QList>
#include <QStringList>

class TColorButton;
class QLabel;

namespace vcl {
class Edit;
class StringGrid;
} // namespace vcl

// The frame of the query forms over one day of the terminals: the date and
// terminal entry, the "Consulta" and "Fechar" buttons, the result grid, and
// the checks and messages in front of every query. A query form builds on it
// and implements Color_AcessoClick.
class TFormConsulta : public TFormBase
{
    Q_OBJECT

public:
    struct Opcoes
    {
        QString caption;
        QString rotuloData = QStringLiteral("Data (Informe Somente Números: ddmmaa)");
        bool temPDV = true;
        bool temGrade = true;
        // The grid's column 0 stays a fixed column.
        bool colunaFixa = false;
        // The "Consulta" button of the event-log, cancellation and Z queries
        // is the grey-green one; the other forms' is blue.
        bool consultaVerde = false;
        // A picture stretched behind the controls in place of the plain background.
        QString fundo;
        // Room for the grid: its widest column set and its tallest height.
        int larguraGrade = 600;
        int alturaGrade = 406;
    };

    TFormConsulta(QWidget *AOwner, const Opcoes &opcoes);

    // The query of the form.
    virtual void Color_AcessoClick() = 0;
    // Closes the form, which ends its modal loop.
    void ColorButton1Click();

private:
    // A digits-only entry field of at most tamanho characters.
    vcl::Edit *campo(const QString &nome, int tamanho, const QRect &onde);

protected:
    // The entry checks, in order: a date, then (forms that have it) a
    // terminal. A missing one is told, gets the focus, and the query stops.
    bool ConfereEntrada();
    // The day key of the typed date.
    QString Dia() const;
    // The terminal as typed, zero-filled by the field on leaving it.
    QString PDV() const;
    // False, with "Não Encontrei Movimento na Data", when the day has no folder.
    bool ConferePastaDia(const QString &dia);
    // The ".Log" day file to read, found with the ".Arq" fallback; empty after
    // telling that it is missing (naoEncontrado) or could not be copied, with
    // the focus on the terminal.
    QString LocalizaArquivo(const QString &arquivoLog, const QString &naoEncontrado);
    // The number of lines of the day file to list; when it holds none, says so
    // (mensagem, caption), puts the focus on the date and gives 0.
    int ContaLinhas(const QString &arquivo, const QString &mensagem, const QString &caption);
    // Makes the grid ready for a query: its rows blank, enabled, sized,
    // visible, one fixed row holding the headers.
    void PreparaGrade(int linhas, int altura, const QList<int> &larguras, const QStringList &cabecalhos);
    // Writes rows into the grid from row primeira on; cells not written keep
    // what they held.
    void PreencheGrade(const QList<QStringList> &linhas, int primeira = 1);
    // A label in the look of the form's own, at (x, y).
    QLabel *Rotulo(const QString &texto, int x, int y);

    vcl::Edit *edtData = nullptr;
    vcl::Edit *edtPDV = nullptr;
    TColorButton *Color_Acesso = nullptr;
    TColorButton *ColorButton1 = nullptr;
    vcl::StringGrid *StringFlash = nullptr;
};
