#pragma once

#include <QString>

#include "gerenciador/BackendRest.h"

class TBancoRetaguarda;

// The push of the products that need restocking (at or below a minimum stock
// that is not zero, or below zero) from the back-office database to the
// backend, in pages of at most 500 ordered by id_prodext, each page one call.
class TProdutosEstoque final
{
public:
    TProdutosEstoque(TCamposSincronizacao &campos, TBancoRetaguarda &banco, TBackendRest &backend);

    // One whole push: the count, then pages until they add up to it; it stops
    // at the first page that is empty, fails in the database or is not
    // confirmed by the backend. The connection is closed afterwards.
    void PreparaTransmissaoProdutos();

    // "Cnt": sets publicSeraoTransmitidos from the count; false. "Prd": reads
    // the page after the cursor ("000000000000" on the first page, else
    // pIdChave) into Reg_Prod and sends it; true when the backend confirmed it.
    // False without a query when the connection settings do not apply or the
    // server does not answer; a database error is one "Sql Prod" line, an empty
    // page one "SQL Negat" line.
    bool BuscaSql(const QString &cTipo);

private:
    TCamposSincronizacao &m_campos;
    TBancoRetaguarda &m_banco;
    TBackendRest &m_backend;
};
