#pragma once

#include <QByteArrayView>

#include "posfiles/ArquivoDia.h"

// The terminal event log "Log-" + yymmdd + "-" + terminal + ".Log": one record
// per event, the two-digit event code in columns 1-2 ("09" sale closed, "11"
// opening float, "12" withdrawal, "15" sale closed, "67" NFC-e cancelled, "68"
// item cancelled, "69" multiplication authorised, ...).
class RegistroLogEventos final
{
public:
    explicit RegistroLogEventos(QByteArrayView linha)
        : m_linha(linha)
    {
    }

    QByteArrayView linha() const { return m_linha; }

    CampoDia codigo() const { return CampoDia::corta(m_linha, 1, 2); }
    // Codes 02, 10 and 16.
    CampoDia textoLivre() const { return CampoDia::corta(m_linha, 3, 22); }
    CampoDia hora() const { return CampoDia::corta(m_linha, 35, 8); }
    // From column 43 to the end of the record.
    CampoDia descricao() const { return CampoDia::resto(m_linha, 43); }
    // Codes 11 and 12.
    CampoDia valorCaixa() const { return CampoDia::corta(m_linha, 43, 10); }
    // Codes 09, 15 and 67.
    CampoDia valorVenda() const { return CampoDia::corta(m_linha, 49, 10); }
    // Code 09: "CT" contingency or "OK" authorised; empty in a shorter record.
    CampoDia statusDocumento() const { return CampoDia::corta(m_linha, 121, 2); }
    // Code 68.
    CampoDia textoItem() const { return CampoDia::corta(m_linha, 62, 30); }
    CampoDia valorItem() const { return CampoDia::corta(m_linha, 122, 10); }
    // Code 69.
    CampoDia quantidade() const { return CampoDia::corta(m_linha, 65, 4); }
    CampoDia textoMultiplicacao() const { return CampoDia::corta(m_linha, 43, 26); }
    // Codes 68 and 69: the 22 characters after the first "Supervisor: "; in a
    // record without that text, the 22 characters from column 12.
    CampoDia supervisor() const;

private:
    QByteArrayView m_linha;
};

class LeitorLogEventos final : public LeitorDia
{
public:
    RegistroLogEventos registro() const { return RegistroLogEventos(linha()); }
};
