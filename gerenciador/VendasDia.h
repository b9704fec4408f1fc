#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <vector>

#include "gerenciador/BackendRest.h"
#include "platform/rtl/Currency.h"

// The day's sales from today's coupon files: per terminal (sent file by file),
// per payment description (Reg_Pagto), per product code (Reg_Abc) and per
// hourly band (vFaixas). Every run totals the whole day again.
class TVendasDia final
{
public:
    TVendasDia(TCamposSincronizacao &campos, TBackendRest &backend);

    // Empties Reg_Pagto and Reg_Abc, sets pData to today, reads each terminal's
    // coupon file of the day folder once (the files side by side, counted one
    // after the other in name order as LeCupons counts one) and then always
    // sends the payment totals, also without a day folder. A field that does not convert
    // ends the pass with one "LeCupons" line; false then.
    bool LoopCupons();

    // One coupon file: its terminal's totals are sent with UpsertVendasPDV; the
    // payment, product and band totals are added to. A file that cannot be read
    // gives one "LeCupons" line and adds nothing. A field that does not convert
    // raises rtl::EConvertError with the totals gathered so far kept. lDataProc
    // is not used.
    void LeCupons(const QString &lArq, const QString &lDataProc);

    // Adds one payment line to the entry of its trimmed description (compared
    // exactly), or makes one.
    void Busca_Reg_Pagto(const QString &xPagto, rtl::Currency xValor);
    // Adds one item line to the entry of its 14-character code (compared exactly,
    // not trimmed), or makes one with the trimmed description.
    void Busca_Reg_Abc(const QString &xEan, const QString &xDesc, rtl::Currency xQtde, rtl::Currency xValor);
    // Adds nValor to the band of the hour cHora: "24" and "00" to "05" are band
    // 0, "06" to "23" bands 1 to 18; any other text is in no band.
    void GravaFaixa(const QString &cHora, rtl::Currency nValor);

private:
    struct Arquivo;
    static void leTodos(const QStringList &caminhos, std::vector<Arquivo> &arquivos);
    // Adds what one file gave to the day's totals and sends its terminal's; a
    // file that could not be read gives one "LeCupons" line instead.
    void soma(Arquivo &arquivo);

    TCamposSincronizacao &m_campos;
    TBackendRest &m_backend;
};
