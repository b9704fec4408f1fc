#pragma once

#include <QByteArrayView>

#include "posfiles/ArquivoDia.h"

// The cash flash "Flash-" + yymmdd + "-" + terminal + ".Log": one record per
// cash movement, its type in column 1:
//
//   "F" opening float      "V" sale               "P" payment, by payment type
//   "T" change given       "S" cash withdrawal    "C" cancellation of a movement
//   "X" surplus
class RegistroFlash final
{
public:
    explicit RegistroFlash(QByteArrayView linha)
        : m_linha(linha)
    {
    }

    QByteArrayView linha() const { return m_linha; }

    char tipo() const { return CampoDia::corta(m_linha, 1, 1).primeiro(); }
    CampoDia hora() const { return CampoDia::corta(m_linha, 12, 8); }
    // "C" credit or "D" debit.
    char sinal() const { return CampoDia::corta(m_linha, 20, 1).primeiro(); }
    CampoDia valor() const { return CampoDia::corta(m_linha, 21, 10); }
    // The amount as the payment booking reads it, one column wider (the same
    // amount while column 31 holds no digit).
    CampoDia valorPagamento() const { return CampoDia::corta(m_linha, 21, 11); }
    CampoDia operador() const { return CampoDia::corta(m_linha, 32, 25); }
    // "P" and "C" records: the three-digit index into the payment-type table ("001" is cash).
    CampoDia codigoPagamento() const { return CampoDia::corta(m_linha, 82, 3); }
    CampoDia descricaoPagamento() const { return CampoDia::corta(m_linha, 85, 17); }
    // "F" records.
    CampoDia textoFundo() const { return CampoDia::corta(m_linha, 82, 20); }
    // "C" records: change cancelled ("Dinheiro Troco" at 85-98) or cash
    // cancelled ("Dinheiro" at 85-92; also true for change cancelled).
    bool trocoCancelado() const { return CampoDia::corta(m_linha, 85, 14) == "Dinheiro Troco"; }
    bool dinheiroCancelado() const { return CampoDia::corta(m_linha, 85, 8) == "Dinheiro"; }
    // Nine digits; a "V" record whose number is zero or holds no digit is no sale.
    CampoDia cupomVenda() const { return CampoDia::corta(m_linha, 95, 9); }
    CampoDia cupomCancelamento() const { return CampoDia::corta(m_linha, 113, 9); }

private:
    QByteArrayView m_linha;
};

class LeitorFlash final : public LeitorDia
{
public:
    RegistroFlash registro() const { return RegistroFlash(linha()); }
};
