#pragma once

#include "foundation/FormPadrao.h"

class QComboBox;
class TColorButton;

namespace vcl {
class ClickableImage;
class StringGrid;
} // namespace vcl

// The permission-level editor: for each function of the terminal program in
// "Conf_PDV.Cnf", who may authorise it. The levels are changed through a list
// shown over the grid's cell; "Gravar" rewrites the table, copies it to
// Leitura and sends one change request per terminal. Functions are neither
// added nor removed.
class TTela_Parametros final : public TFormBase
{
    Q_OBJECT

public:
    explicit TTela_Parametros(QWidget *AOwner = nullptr);

    void FormCreate(QObject *Sender);
    void StringGridSelectCell(int ACol, int ARow);
    void cbbFuncaoEnter();
    void cbbFuncaoChange();
    void cbbFuncaoExit();
    void ColoridoConfSPClick(); // "Gravar"
    void FecharClick();

    void DefineStringGrid();
    void JogaGrade();
    // The list index of a level letter: "O" 0, "S" 1, "G" 2, "D" 3, "N" 4;
    // -1 for anything else.
    static int JogaComboGrade(const QString &letra);

private:
    QString arquivo() const;
    // Writes the chosen level into the current row, hides the list and gives
    // the focus back to the grid.
    void escolheNivel();

    vcl::ClickableImage *img1;
    vcl::StringGrid *StringGrid;
    QComboBox *cbbFuncao;
    TColorButton *ColoridoConfSP;
    TColorButton *Fechar;

    // The lines of the table when the form was created.
    int nRegistros = 0;
    // The functions that filling the grid read: only these are written back.
    int m_lidos = 0;
};
