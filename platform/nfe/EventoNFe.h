#pragma once

#include <deque>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "platform/nfe/Configuracoes.h"

class TSSL;

struct TDetEvento
{
    QString versao = QStringLiteral("1.00");
    QString descEvento = QStringLiteral("Cancelamento");
    QString nProt;
    QString xJust;
};

struct TInfEvento
{
    int cOrgao = 0; // 0 = the state of the key
    QString CNPJ; // the author's CNPJ (digits; a CPF of 11 digits also works)
    QString chNFe;
    QDateTime dhEvento; // invalid = now
    TpcnTipoEvento tpEvento = teCancelamento;
    int nSeqEvento = 1;
    QString versaoEvento = QStringLiteral("1.00");
    TDetEvento detEvento;

    QString id() const; // "ID" + 110111 + key + sequence (2 digits)
};

struct TEventoItem
{
    TInfEvento InfEvento;
    QByteArray XML; // the signed <evento>, filled by GerarXML
};

// The cancellation events of the component (SEFAZ's envEvento 1.00).
class TEventoNFe
{
public:
    // Signs with the valid store certificate of `ssl`.
    TEventoNFe(const TConfiguracoes &configuracoes, TSSL &ssl)
        : Evento(this)
        , m_configuracoes(&configuracoes)
        , m_ssl(&ssl)
    {
    }

    struct TEventoCollection
    {
        explicit TEventoCollection(TEventoNFe *o)
            : owner(o)
        {
        }
        void Clear() { owner->m_items.clear(); }
        TEventoItem &Add() { return owner->m_items.emplace_back(); }
        int Count() const { return int(owner->m_items.size()); }
        TEventoItem &operator[](int i) const;
        TEventoItem &Items(int i) const { return (*this)[i]; }
        TEventoNFe *owner;
    };
    TEventoCollection Evento;

    // Checks and signs every event (filling each item's XML) and returns the
    // envEvento of the lot with the XML declaration. Throws EACBrNFeException on
    // a field SEFAZ would refuse (key, CNPJ, protocol, justification) or when
    // the certificate cannot sign.
    QByteArray GerarXML(int idLote);

private:
    friend struct TEventoCollection;
    const TConfiguracoes *m_configuracoes;
    TSSL *m_ssl;
    std::deque<TEventoItem> m_items;
};
