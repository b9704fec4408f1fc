#pragma once

#include "foundation/FormPadrao.h"
#include "platform/nfe/CertificateStore.h"

class QTableWidget;

// The list of the store's certificates from which the parameters form chooses
// the one the programs sign and connect with: company, CNPJ, serial number and
// expiry of each, and the import of a PKCS#12 file (an e-CNPJ exported from
// Windows or sent by the certifying authority), whose password it asks once.
// It is the NF-e component's certificate list (SSL.Seletor).
class TSeleciona_Certificado final : public TFormBase
{
    Q_OBJECT

public:
    // Shows the list of the store modally over owner: the serial number chosen,
    // "" when the user closed it without a choice.
    static QString Escolhe(const nfe::CertificateStore &store, QWidget *owner);

    TSeleciona_Certificado(const nfe::CertificateStore &store, QWidget *owner);

    // The serial number of the certificate on the current row; "" when none.
    QString NumeroSerie() const;

    void btnImportaClick(); // "Importa Certificado"
    void btnSelecionaClick(); // "Seleciona"

private:
    // Lists the store again, with the row of `serie` current (the first row
    // when it is not there).
    void carrega(const QString &serie);

    nfe::CertificateStore m_store;
    QTableWidget *m_lista;
};
