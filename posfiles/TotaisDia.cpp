#include "posfiles/TotaisDia.h"

rtl::Currency pLg_Cp_Tot;
int pLg_Cp_Qt = 0;

rtl::Currency pFl_Cp_Tot;
int pFl_Cp_Qt = 0;
int pFl_Cp_CAN = 0;
int pFl_Cp_CT = 0;
int pFl_Cp_OK = 0;

rtl::Currency pCp_Cp_tot;
int pCp_Cp_Qt = 0;
int pCp_Cp_CT = 0;
int pCp_Cp_OK = 0;
int pCp_Cp_CAN = 0;

int pXML_Cp_Qt = 0;
int pXML_Cp_CAN = 0;
rtl::Currency pXML_Cp_tot;
rtl::Currency pXML_Vl_CAN;

rtl::Currency Public_TotalCupons;
rtl::Currency Public_TotalCancelados;
int Public_CuponsEmitidos = 0;
int Public_CuponsCancelados = 0;
int Public_CuponsCon = 0;
int Public_CuponsApr = 0;
QStringList Public_VetorDesTrib;
QList<rtl::Currency> Public_VetorValTrib;

QStringList Public_VetorDesFin;
QList<rtl::Currency> Public_VetorValFin;
QList<int> Public_VetorQtdFin;
int Public_pIndice_Troco = 0;
int Public_pIndice_Fundo = 0;
int Public_pIndice_Sangria = 0;
int Public_pIndice_Sobra = 0;
int Public_pIndice_Cancel = 0;

rtl::Currency Public_Dinheiro;
