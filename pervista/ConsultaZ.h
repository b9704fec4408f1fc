#pragma once

#include "pervista/FormConsulta.h"

// The Z report of one terminal and day, the day-close report as the terminal
// wrote it, shown line by line in three slices. It is read through a work copy
// of this form's own, outside the shared day folder.
class TConsulta_Z final : public TFormConsulta
{
    Q_OBJECT

public:
    explicit TConsulta_Z(QWidget *AOwner);

    void Color_AcessoClick() override;
    // Fills the grid from row 1 with the lines of arquivo: "OK!" after a
    // complete read, "ERR" after a read error, empty when the file is missing.
    QString Joga_Grade(const QString &arquivo);

    // The work copy of the query under way; empty between queries.
    QString wArquivoTrabalho;
};
