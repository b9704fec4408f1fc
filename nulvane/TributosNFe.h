#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>

// The tax-code checks and the ICMS relief of one invoice item, over the texts
// of the item's screen fields, so that they run with or without the form. The
// checks report a refused code through the dialogs seam, as the base form's
// Mensagem does.
namespace nulvane {

// The item fields, named after the base form's edits.
struct TItemNFe
{
    QString edt_Produto, edt_DescProduto;
    QString edt_Origem, edt_DescOrigem;
    QString edt_Cst, edt_DescCst;
    QString edt_Cfop;
    QString edt_QtdEmb, edt_Qtde, edt_QtdUnid;
    QString edt_CustUnit, edt_TotItem, edt_VlItemLiq;
    QString edt_Frete, edt_Seguro, edt_Desconto, edt_Outras;
    QString edt_Ncm, edt_Cest;
    QString edt_Bicms, edt_PerIcms, edt_RedBc, edt_VlIcms;
    QString edt_VlDeson;
    QString edt_FecpIcms, edt_ValFecpIcms;
    QString edt_ModBcSt, edt_DescBcSt;
    QString edt_VlBcSt, edt_PerSt, edt_RedSt, edt_Mva, edt_VlSt, edt_PerFecpSt;
    QString edt_CstIpi, edt_BcIpi, edt_PerIpi, edt_VlIpi;
};

// One field: the edit's name, its member and its typing limit.
struct TCampoItem
{
    const char *nome;
    QString TItemNFe::*campo;
    int limite;
};
const QList<TCampoItem> &CamposItem();

// ICMS CST (two digits), CSOSN (three), goods origin (0-8) and ST base mode
// (0-5): the code goes zero-filled into its field and its description into the
// description field; an unknown code shows its message and gives false.
bool Verifica_Cst(const QString &lCst, TItemNFe &item);
bool Verifica_CsoSn(const QString &lCst, TItemNFe &item);
bool Verifica_Origem(const QString &lOrigem, TItemNFe &item);
bool Verifica_ModBcSt(const QString &lOrigem, TItemNFe &item);

// The IPI CST table: seven "code-description" entries and an empty eighth.
QStringList MatrizCstIpi();
// The description of the first entry whose code is lTipo; "Err" when none is.
QString CstIpi(const QStringList &pMatriz_CstIpi, const QString &lTipo);
// The PIS/COFINS CST list of the base form's combo box, in its order.
QStringList CstPisCofins();

void ZeraSt(TItemNFe &item);
void ZeraIcms(TItemNFe &item);
// Empties every item field except the descriptions.
void LimpaCampos(TItemNFe &item);

// True when lCampo is not blank; otherwise the two messages of the recipient
// check naming lMensagem, and false.
bool ChecaLength(const QString &lCampo, const QString &lMensagem);

// The key filters of decimal fields: digits, backspace and one decimal comma
// ("." typed becomes ","), at most `casas` decimals. Returns the key to type,
// or a null QChar for a refused one.
QChar SoNumerosDecimais(const QString &texto, QChar key, int casas);

// Enter in the package quantity: units := packages x quantity per package.
void CalculaUnidades(TItemNFe &item);
// Enter in the unit cost: the item total (units x cost, to the cent) into the
// total, the net value and, unless the CST carries no ICMS base, the base.
void CalculaTotalItem(TItemNFe &item);

// The relieved ICMS, base, ICMS and FECP of the item from its CST and values.
// A rate of 100 % raises std::domain_error (the relief divides by 1 - rate).
void CalcDesoneracao(TItemNFe &item);

// The relief of one row of an item grid (columns from 0; column 17 gets it),
// for the CST lCst.
void CalcDesoneracao2(const QString &lCst, QStringList &linha);

} // namespace nulvane
