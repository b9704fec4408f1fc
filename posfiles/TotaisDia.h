#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/rtl/Currency.h"

// Pervista's day-totals record: the figures of the last terminal and day that
// a routine totalled, program-wide, read by the query forms inside one button
// handler. Every routine resets the figures it computes before it starts;
// nothing keeps them between queries.

// From the terminal event log.
extern rtl::Currency pLg_Cp_Tot; // code 09 values minus code 67 values
extern int pLg_Cp_Qt; // code 09 records with status "CT" or "OK"

// From the cash flash.
extern rtl::Currency pFl_Cp_Tot; // sales with a coupon number, plus "C" credits, minus "C" debits
extern int pFl_Cp_Qt; // sales with a coupon number
extern int pFl_Cp_CAN; // change cancellations ("Dinheiro Troco")
extern int pFl_Cp_CT; // the flash carries no document status: always 0
extern int pFl_Cp_OK;

// From the coupon file's headers.
extern rtl::Currency pCp_Cp_tot; // totals of the active coupons
extern int pCp_Cp_Qt;
extern int pCp_Cp_CT;
extern int pCp_Cp_OK;
extern int pCp_Cp_CAN;

// From the census of the day folder's XML files.
extern int pXML_Cp_Qt; // emission documents counted
extern int pXML_Cp_CAN; // cancellation files counted
extern rtl::Currency pXML_Cp_tot; // values of the counted emission documents
extern rtl::Currency pXML_Vl_CAN; // values of those with a cancellation file

// From the coupon file's items, for the cash summary.
extern rtl::Currency Public_TotalCupons; // sold minus discounts
extern rtl::Currency Public_TotalCancelados;
extern int Public_CuponsEmitidos;
extern int Public_CuponsCancelados;
extern int Public_CuponsCon; // contingency
extern int Public_CuponsApr; // authorised
// Sales per tax key, slots 1 to 35; a slot holding one blank is free. The
// cash summary sizes and frees them before booking.
extern QStringList Public_VetorDesTrib;
extern QList<rtl::Currency> Public_VetorValTrib;

// The payment buckets of the cash flash, indexed by payment-type code, with
// five appended buckets (change, opening float, withdrawal, surplus,
// cancellations) whose indexes the cash summary sets; 0 is "not set".
extern QStringList Public_VetorDesFin;
extern QList<rtl::Currency> Public_VetorValFin;
extern QList<int> Public_VetorQtdFin;
extern int Public_pIndice_Troco;
extern int Public_pIndice_Fundo;
extern int Public_pIndice_Sangria;
extern int Public_pIndice_Sobra;
extern int Public_pIndice_Cancel;

// The cash balance of the terminal event log.
extern rtl::Currency Public_Dinheiro;

// The routines that fill the record from a terminal's day files (names are full
// paths; a day is "yymmdd", its folder Gravacao + day). None raises for a
// missing or unreadable day file.
namespace TFuncGerais {

// Totals the terminal's event log, cash flash and coupon file of the day into
// the pLg_, pFl_ and pCp_ figures. A missing file leaves its figures at zero;
// a file whose reading breaks off (a read error, an amount that does not
// convert) has its figures set back to zero, and the next file is read.
void ConfereArquivos(const QString &wData, const QString &wPDV);

// The coupon figures and the tax slots of a coupon file for the cash summary
// (the slots are not cleared here). "OK!" after a complete read, "ERR" when
// reading stopped on an error (the figures gathered so far stay), empty when
// the file does not exist.
QString Le_Cupons_PDV(const QString &wArq);

// The event log's net sales (codes 09 and 15 less code 67), also setting its
// cash balance Public_Dinheiro; 0 for a missing file, and 0 when reading stops
// on an error (Public_Dinheiro keeps what it reached).
rtl::Currency ChecaContraLog(const QString &wArq);

// Books a cash flash into the payment buckets set up by the cash summary, then
// makes bucket 1 (cash) include the opening float and exclude the withdrawals.
// "OK", or "ERR" when reading stopped on an error (what was booked stays).
QString Joga_Finalizadoras(const QString &lArq);

// The day check of one terminal: its three day files and its XML census must
// agree. "OK", "ERR.Necessário Checar Tabelas. Chame o Programa Resumo por PDV",
// or empty when the day has no folder. Sets DataProcessamento to the day; the
// census may delete superseded XML files and raises as Le_XMLs does.
QString ConfereTabelas(const QString &wData, const QString &wPDV);

} // namespace TFuncGerais
