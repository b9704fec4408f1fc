#pragma once

#include "foundation/FormPadrao.h"

namespace vcl {
class StringGrid;
}

// The viewer " Consulta Log de Eventos do Gerenciador": the lines of
// Gerenciador's event log written on the day typed (ddmmaa), one grid row per
// line with its time, note number or tag, terminal, status and message.
//
// How a main form opens it (Gerenciador's statistics picture, Pervista's
// menu): TLog_Eventos::Abre(this).
class TLog_Eventos final : public TFormBase
{
    Q_OBJECT

public:
    // Shows the viewer modally over owner and releases it when it closes.
    static void Abre(QWidget *owner);

    explicit TLog_Eventos(QWidget *owner);

    // The number of lines of wArq whose Tamanho characters from position PosI
    // equal Chave; 0 when the file is missing or cannot be read.
    int ContaReg_Tipo(const QString &wArq, const QString &Chave, int Tamanho, int PosI);
    // Writes those lines into the grid's rows from row 1 on, in file order,
    // keeping one empty row after the last; a read failure stops it where it is.
    void TransfereReg_Tipo(const QString &wArq, const QString &Chave, int Tamanho, int PosI);

    void Color_AcessoClick(); // "Consulta"
    void ColorButton1Click(); // "Fechar"

private:
    void FormCreate();

    vcl::StringGrid *m_grade;
};
