#pragma once

#include <type_traits>
#include <utility>

#include <QDateTime>
#include <QList>
#include <QString>

#include "platform/nfe/DocumentoNFe.h"

// What the XML reader and the TXT reader share: the fields of one group by the
// layout's names (an element's children, a record's fields) and one filler per
// group of the document model. Both formats name their fields after the XML
// layout, so one filler per group reads both, and a document reads the same
// whichever format it comes in.

namespace nfe {

class CamposNFe final
{
public:
    // `origem` names the group in error texts ("ide", "linha 4, registro B").
    explicit CamposNFe(QString origem)
        : m_origem(std::move(origem))
    {
    }

    // An empty value counts as a field the document left out.
    void definir(const QString &nome, const QString &valor);
    bool tem(const char *nome) const { return valor(nome) != nullptr; }
    const QString &origem() const { return m_origem; }

    // Each reader leaves the field as it is when the name is absent and raises
    // EACBrNFeException naming the group and the field (not the value) when
    // the text is not of the field's type.
    void ler(const char *nome, QString &campo) const;
    void ler(const char *nome, int &campo) const;
    void ler(const char *nome, qint64 &campo) const;
    void ler(const char *nome, rtl::Currency &campo) const; // "1234.5678": the layout's point
    void ler(const char *nome, double &campo) const;
    void lerData(const char *nome, QDateTime &campo) const; // "2026-12-21"
    void lerDataHora(const char *nome, QDateTime &campo) const; // "2026-12-21T10:15:00-03:00"
    template <class E>
    requires std::is_enum_v<E>
    void ler(const char *nome, E &campo) const
    {
        if (const QString *v = valor(nome))
            if (!StrToEnum(*v, campo))
                invalido(nome);
    }

private:
    const QString *valor(const char *nome) const;
    [[noreturn]] void invalido(const char *nome) const;

    QString m_origem;
    QList<std::pair<QString, QString>> m_campos;
};

void preencher(GrupoProtocolo &g, const CamposNFe &c);
void preencher(GrupoIde &g, const CamposNFe &c);
void preencher(GrupoRefNF &g, const CamposNFe &c);
void preencher(GrupoRefECF &g, const CamposNFe &c);
void preencher(GrupoEndereco &g, const CamposNFe &c);
void preencher(GrupoEmit &g, const CamposNFe &c);
void preencher(GrupoAvulsa &g, const CamposNFe &c);
void preencher(GrupoDest &g, const CamposNFe &c);
void preencher(GrupoProd &g, const CamposNFe &c);
void preencher(GrupoDI &g, const CamposNFe &c);
void preencher(GrupoAdi &g, const CamposNFe &c);
void preencher(GrupoVeicProd &g, const CamposNFe &c);
void preencher(GrupoMed &g, const CamposNFe &c);
void preencher(GrupoArma &g, const CamposNFe &c);
void preencher(GrupoComb &g, const CamposNFe &c);
void preencher(GrupoCIDE &g, const CamposNFe &c);
void preencher(GrupoICMS &g, const CamposNFe &c);
void preencher(GrupoICMSUFDest &g, const CamposNFe &c);
void preencher(GrupoIPI &g, const CamposNFe &c);
void preencher(GrupoII &g, const CamposNFe &c);
void preencher(GrupoISSQN &g, const CamposNFe &c);
void preencher(GrupoPIS &g, const CamposNFe &c);
void preencher(GrupoPISST &g, const CamposNFe &c);
void preencher(GrupoCOFINS &g, const CamposNFe &c);
void preencher(GrupoCOFINSST &g, const CamposNFe &c);
void preencher(GrupoICMSTot &g, const CamposNFe &c);
void preencher(GrupoISSQNtot &g, const CamposNFe &c);
void preencher(GrupoRetTrib &g, const CamposNFe &c);
void preencher(GrupoTransp &g, const CamposNFe &c); // modFrete
void preencher(GrupoTransporta &g, const CamposNFe &c);
void preencher(GrupoRetTransp &g, const CamposNFe &c);
void preencher(GrupoVeiculo &g, const CamposNFe &c);
void preencher(GrupoVol &g, const CamposNFe &c);
void preencher(GrupoLacre &g, const CamposNFe &c);
void preencher(GrupoFat &g, const CamposNFe &c);
void preencher(GrupoDup &g, const CamposNFe &c);
void preencher(GrupoInfAdic &g, const CamposNFe &c);
void preencher(GrupoObs &g, const CamposNFe &c);
void preencher(GrupoProcRef &g, const CamposNFe &c);
void preencher(GrupoExporta &g, const CamposNFe &c);
void preencher(GrupoCompra &g, const CamposNFe &c);

} // namespace nfe
