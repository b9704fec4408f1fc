#pragma once

#include <QByteArrayView>

#include "posfiles/ArquivoDia.h"

// The coupon file "Cupons_" + yymmdd + "_" + terminal + ".Log": one record per
// line, 103 characters wide; columns 1-4 hold the record's place in its coupon,
// column 5 its type.
//
//   "0000" + "H"               coupon header
//   "0001".."8887" + V, C, D   item: sold, cancelled, discount
//   "9999"                     payment line
//   "9998"                     payment line of the second kind
class RegistroCupom final
{
public:
    explicit RegistroCupom(QByteArrayView linha)
        : m_linha(linha)
    {
    }

    QByteArrayView linha() const { return m_linha; }

    CampoDia sequencia() const { return CampoDia::corta(m_linha, 1, 4); }
    // Column 5: "H" header, "V" sold, "C" cancelled, "D" discount.
    char tipo() const { return CampoDia::corta(m_linha, 5, 1).primeiro(); }

    // Sequence "0000" with "H" at column 5.
    bool cabecalho() const;
    // Sequence greater than "0000" and less than "8888", compared as text.
    bool item() const;
    bool pagamento() const { return sequencia() == "9999"; }
    bool pagamentoSegundo() const { return sequencia() == "9998"; }

    // Header columns.
    CampoDia numeroCupom() const { return CampoDia::corta(m_linha, 6, 9); }
    CampoDia hora() const { return CampoDia::corta(m_linha, 21, 2); } // two digits
    CampoDia cnpj() const { return CampoDia::corta(m_linha, 43, 14); }
    // The terminal number, or "8" followed by its last two digits for its NFI series.
    CampoDia serie() const { return CampoDia::corta(m_linha, 59, 3); }
    CampoDia statusDocumento() const { return CampoDia::corta(m_linha, 82, 2); } // "CT" or "OK"
    CampoDia situacao() const { return CampoDia::corta(m_linha, 85, 3); } // "ATV" or "CAN"
    CampoDia totalCupom() const { return CampoDia::corta(m_linha, 88, 10); }

    // Item columns.
    CampoDia codigo() const { return CampoDia::corta(m_linha, 6, 14); } // the EAN, 14 characters
    CampoDia descricao() const { return CampoDia::corta(m_linha, 20, 40); }
    CampoDia precoUnitario() const { return CampoDia::corta(m_linha, 60, 10); }
    CampoDia quantidade() const { return CampoDia::corta(m_linha, 70, 10); }
    CampoDia valor() const { return CampoDia::corta(m_linha, 80, 10); }
    // CST in characters 1-3, the ICMS rate in hundredths of a percent in 4-8.
    CampoDia chaveTributaria() const { return CampoDia::corta(m_linha, 90, 12); }

    // Payment-line columns: the description sits at 6-21 in a "9999" line and at
    // 9-24 in a "9998" line (and at 6-21 in any other line).
    CampoDia descricaoPagamento() const;
    CampoDia valorPagamento() const { return CampoDia::corta(m_linha, 26, 10); }

private:
    QByteArrayView m_linha;
};

class LeitorCupons final : public LeitorDia
{
public:
    RegistroCupom registro() const { return RegistroCupom(linha()); }
};
