#pragma once

#include <QString>

#include <array>

#include "platform/rtl/Currency.h"

// The in-memory image of the configuration file "Config_Corvane.Ini" plus a few
// values worked out at run time. A plain holder: it checks, converts and trims
// nothing, and has no defaults (those belong to the reader, FuncConfiguracao.h).
// A new object holds "" in every text, 0 in every number and false in every flag.
//
// The suite's own numeric and choice settings are decimal text ("3500", "2"),
// converted where they are used. The terminal program's settings (sale rules,
// scale, scanner, drawer, printer, payment terminal) are declared so that the
// object carries the product's whole vocabulary; nothing in the suite uses them.
class TObjetoIni final
{
public:
    QString BancoEndereco;
    QString BancoNome;
    QString BancoUsuario;
    QString BancoSenha; // plain in memory, always; scrambled only in the file
    QString BancoPorta;
    QString VERSAOINI;
    QString TipoPDV;
    bool PerguntaRelatorios = false;
    QString Mensagem1;
    QString Mensagem2;
    bool CancelaOK = false;
    int MarcaCancela = 0;
    QString IpCancela;
    int PortaCancela = 0;
    int ImpressaoQrCode = 0;
    QString AutorizaMudaPreco;
    QString PedeSupCliente;
    QString RecalculaDVBalanca;
    rtl::Currency TrocoMaximo;
    rtl::Currency Acrescimo;
    QString AcrescDesc;
    QString AcrescBarras;
    rtl::Currency Fecp;
    QString PDV_NUM;
    QString MAC;
    QString Leitura; // server folders: end with "/" after a read unless blank
    QString Gravacao;
    QString Regime;
    QString NumeroNota;
    rtl::Currency ValorSangria;
    rtl::Currency SangriaMaxima;
    QString NumeroNFe55;
    QString GeraNFe55;
    QString ModelNF;
    QString Certificado;
    QString TipoAbiente;
    QString Proxy_Host;
    QString Proxy_Porta;
    QString Proxy_Usuario;
    QString Proxy_Senha;
    QString Pasta_Schemas;
    QString Salva_XMLS;
    QString Salva_Contig;
    QString Salva_ContErr;
    QString Salva_Aprov;
    QString Salva_Cancel;
    QString Salva_Carta;
    QString Salva_Inutil;
    QString Salva_DPED;
    QString Salva_Evento;
    QString Danfe_Tipo;
    QString Danfe_Logo;
    QString Email_SMTP;
    QString Email_PORTA;
    QString Email_USUARIO;
    QString Email_SENHA;
    QString Email_ASSUNTO;
    QString Email_MENSAGEM;
    QString Emit_Cnpj;
    QString Emit_Insc_Est;
    QString Emit_Razao;
    QString Emit_Fantasia;
    QString Emit_Fone;
    QString Emit_CEP;
    QString Emit_Endereco;
    QString Emit_Numero;
    QString Emit_Complemento;
    QString Emit_Bairro;
    QString Emit_Cidade;
    QString Emit_CodCidade;
    QString Emit_Estado; // derived from xUF_Destino, never a file key
    QString Bal_Modelo;
    QString Bal_Baud;
    QString Bal_Data;
    QString Bal_HandShake;
    QString Bal_Parity;
    QString Bal_Stop;
    QString Bal_Intervalo;
    QString Bal_Monitora;
    QString Bal_Porta;
    QString CodBalMascara;
    QString CodBalValor;
    QString Scanner_Baud;
    QString Scanner_Data;
    QString Scanner_HandShake;
    QString Scanner_Parity;
    QString Scanner_ProcessMessage;
    QString Scanner_Stop;
    QString Scanner_Intervalo;
    QString Scanner_Porta;
    QString Scanner_UsarFila;
    QString Scanner_FilaMAxItens;
    QString xTime_Out;
    QString xAguardar;
    QString xTentativas;
    QString xIntervalo;
    QString xUF_Destino;
    QString xFormaEmissao;
    QString xModeloDF;
    QString xVersaoDF;
    QString xSSLLib;
    QString xCryptLib;
    QString xHttpLib;
    QString xXmlSignLib;
    QString xSSLType;
    QString xNumSerieCert;
    QString Permite_Desc_Sub;
    rtl::Currency Perc_Maximo_Desc_Sub;
    QString Perm_Gav_Aberta;
    QString Contra_Vale;
    int ModeloImpressora = 0;
    int LarguraQRCode = 0;
    QString PortaImpressora;
    int EspacoLinhas = 0;
    int LinhasCupons = 0;
    bool CortarPapel = false;
    QString xIdCSC;
    QString xCSC;
    int CodBalanca = 0;
    QString Bal_Com;
    QString Usa_Scanner;
    QString Scan_Com;
    int Scanner_Baud_Numerico = 0;
    int Scanner_Intervalo_Numerico = 0;
    int Scanner_Data_Numerico = 0;
    int Bal_Data_Numerico = 0;
    int Bal_Baud_Numerico = 0;
    int ToleranciaPeso = 0;
    bool ExcluirSufixo = false;
    QString SufixoScanner;
    QString PrefixoExcScanner;
    QString Comanda;
    bool TemGaveta = false;
    bool TestaStatusGaveta = false;
    bool SinalInvertido = false;
    int StatusGaveta = 0;
    int QuemAbreGaveta = 0;
    int NumeroVias = 0;
    int Tara_Maxima = 0;
    int Qtde_Maxima = 0;
    QString DataProcessamento; // the day Pervista is checking, "yymmdd"
    QString Data_UltimoAcesso;
    QString BoudRate;
    int ColunasImpressora = 0;
    bool Tem_TEF = false;
    QString CNPJ_Autorizadora;
    QString PrefixoLoja_TEF;
    QString IP_TEF;
    QString PortaPinPad_TEF;
    QString Loja_TEF;
    int Tipo_Impressao = 0;
    bool ImgemOnLine = false;
    QString ServWeb;
    // The REST backend of the sales synchronisation: its https base address, its
    // API key (plain in memory, scrambled in the file, never logged or shown) and
    // the CA file its certificate is checked against (empty: the system's bundle).
    QString URL_API;
    QString Chave_API;
    QString CA_API;
    QString Resposta;
    QString TelaMensagem1;
    QString TelaMensagem2;
    QString TelaMensagem3;
    QString TelaMensagem4;
};

// The one configuration object of the running program, created by its main form
// and never freed; nullptr before that and after the main form closes.
extern TObjetoIni *ClObjetoIni;

namespace TFuncGerais {

// The 27 state codes; the index is the value of xUF_Destino (18 is RJ).
extern const std::array<QString, 27> VetUF;

// VetUF[xUF_Destino]: the store's state from its index text (surrounding blanks
// allowed). Text that is not a whole number from 0 to 26 raises rtl::EConvertError.
QString EstadoUF(const QString &xUF_Destino);

// The configuration's Gravacao, the server folder the terminals write; empty
// while no configuration object exists.
QString Gravacao();

} // namespace TFuncGerais
