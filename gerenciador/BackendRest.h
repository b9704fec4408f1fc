#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <array>

#include "platform/rtl/Currency.h"

// The rows that Gerenciador pushes to the hosted REST backend, the tray form's
// fields the synchronisation works on, and the client of the backend's five
// remote procedures.

// The day's totals per payment description.
struct TReg_Pagto
{
    QString id_chave; // pCnpjVendas + pData + Descricao, built when the entry is made
    QString Descricao; // trimmed
    qint32 Qtde = 0; // payment lines
    rtl::Currency Valor;
};

// The day's totals per product code.
struct TReg_Abc
{
    QString id_chave; // pCnpjVendas + pData + Ean
    QString Ean; // the 14 characters of the coupon line, blanks included
    QString Descricao; // trimmed, of the first line seen for the code
    rtl::Currency Qtde;
    rtl::Currency Valor;
};

// One product that needs restocking, as the back-office database gives it.
struct TReg_Prod
{
    QString id_chave; // cnpj + the first 10 characters of id_prodext
    qint32 ativo = 0;
    qint64 id_produto = 0;
    QString descricao;
    qint32 id_loja = 0;
    rtl::Currency minimo;
    rtl::Currency media_dia;
    rtl::Currency venda;
    rtl::Currency custimpo;
    rtl::Currency qtest;
    QString ult_venda;
    QString ult_compra;
    QString abc;
    rtl::Currency custunit;
    QString id_prodext; // the paging key; not sent
};

namespace gerenciador {

// The record arrays of the tray form's unit: the day's payment and product
// totals live from one LoopCupons to the next (the per-product push reads them
// after it); Reg_Prod holds the product page being pushed.
extern QList<TReg_Pagto> Reg_Pagto;
extern QList<TReg_Abc> Reg_Abc;
extern QList<TReg_Prod> Reg_Prod;

} // namespace gerenciador

// The tray form's fields that the synchronisation reads and writes. The form
// owns them; the routines work on them through these references.
struct TCamposSincronizacao
{
    QString &pData; // the day being totalled, "yymmdd"
    QString &pCnpjVendas; // the store's CNPJ from the last coupon header read
    std::array<rtl::Currency, 20> &vFaixas; // sales per hourly band
    qint32 &publicAbcTransmitidos; // next Reg_Abc entry to send
    QString &pIdChave; // paging key of the product push
    qint32 &publicQuantosTransmitidos; // product rows read in this push
    qint32 &publicSeraoTransmitidos; // product rows to send, from the count
    QString &pURL_API; // the backend's base address (https)
    QString &ASupabaseKey; // the backend's API key: never logged or shown
    QString &pDiaSemBackend; // "yymmdd" of the last line that said no address is set: once a day
};

// The client of the backend's remote procedures under "/rest/v1/rpc/": each
// call POSTs {"p_dados":[rows]} with the key in the "apikey" and
// "Authorization: Bearer" headers and counts as done only when the backend
// answers 200 with an object (or an array whose first element is one) whose
// "success" is true. Every failure is one tag line of the event log, with the
// procedure's tag, and a false result; nothing is retried or raised. Amounts go
// out as their exact decimal value.
class TBackendRest final
{
public:
    // arquivoCa: the CA file the backend's certificate must chain to; empty for
    // the system's bundle.
    TBackendRest(TCamposSincronizacao &campos, const QString &arquivoCa);

    static constexpr int kTimeOut = 3500;
    int TimeOut = kTimeOut; // milliseconds a call may take

    // False, with one "Sem API" tag line a day, while no base address is set:
    // the synchronisation then sends nothing.
    bool Configurado();

    // The totals of one terminal ("upsert_vendas_pdv", tag "Ven PDV"); the two
    // counts travel as amounts.
    bool UpsertVendasPDV(const QString &cPDV, rtl::Currency t_vendas, rtl::Currency t_cancelados,
        rtl::Currency t_descontos, rtl::Currency t_nfi, rtl::Currency t_cupons);
    // Every Reg_Pagto entry, none included ("upsert_finalizadoras", "Ups Md Pg").
    bool UpsertFinalizadoras();
    // The 19 used bands of vFaixas ("upsert_faixahoraria", "Usert Fx").
    bool UpsertFaixaHoraria();
    // All of Reg_Abc, in chunks of UpsertVendasAbc, each entry offered once.
    void PreparaTransmissaoABC();
    // The entries from publicAbcTransmitidos to 500 further on, inclusive (501
    // rows when enough remain), moving the counter past them whatever the
    // answer ("upsert_abc", "Upser ABC").
    bool UpsertVendasAbc();
    // The page of products in Reg_Prod ("upsert_produto_erp", "Ups Prod").
    bool UpsertProdutoErp();

private:
    struct Procedimento;
    bool executa(const Procedimento &procedimento, const QList<QByteArray> &linhas);
    void registra(const Procedimento &procedimento, QString texto);

    TCamposSincronizacao &m_campos;
    QString m_arquivoCa;
};
