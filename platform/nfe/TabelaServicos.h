#pragma once

// The services table: the NFC-e web-service, QR-code and query-by-key addresses
// per state and environment, read from an INI file installed beside the
// programs ("servicos-nfce.ini", from platform/nfe/servicos-nfce.ini) so that a
// technician or a test can point them elsewhere without a new build.
//
// For the web-service half: sections are "<UF>_Producao" / "<UF>_Homologacao";
// the keys are the service names NFeAutorizacao4, NFeRetAutorizacao4,
// NFeConsultaProtocolo4, NFeRecepcaoEvento4, NFeInutilizacao4,
// NFeStatusServico4, plus QRCode and urlChave used by the documents. A key not
// in a state's section is looked up in the section named by its "Usar" key
// (SVRS). Add any further per-service keys you need (SOAP action names...) in
// the same sections and read them with endereco().

#include <QString>

namespace nfe {

class TabelaServicos final
{
public:
    // An empty path means the default file in the executable's folder.
    explicit TabelaServicos(const QString &path = {});

    static QString arquivoPadrao(); // executable's folder + "/servicos-nfce.ini"
    QString arquivo() const { return m_path; }

    // tpAmb 1 = production, 2 = homologation. Empty when the table has no value.
    QString endereco(const QString &uf, int tpAmb, const QString &chave) const;

    // The section name of a state and environment, for messages.
    static QString secao(const QString &uf, int tpAmb);

private:
    QString m_path;
};

} // namespace nfe
