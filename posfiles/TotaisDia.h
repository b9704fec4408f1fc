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
