#pragma once

#include <QString>

#include <optional>

#include "platform/nfe/TACBrNFe.h"

// What the parameters form TParametriza_NFCe (ParametrizaNFCe.h) does, apart
// from its widgets: the set-up of its own NF-e component, the database test, the
// service-status test, the certificate choice and the rules its save applies.
// It works on ClObjetoIni and speaks to the user through the dialogs seam.
class TParametrizacaoNFCe final
{
public:
    // The form's NF-e component: certificate choice and status test. Its
    // certificate list is the selector (SSL.Seletor) its owner wires.
    TACBrNFe ACBrNFe1;

    // Gives ACBrNFe1 the object's certificate serial number (unloading the
    // certificate it holds), back-ends, emission, model, layout version, CSC,
    // state, environment ("1" is homologation), waits, attempts, time-out,
    // proxy, TLS choice and folders. A coded value that is not a whole number
    // raises rtl::EConvertError, leaving the settings made before it.
    void ConfiguracaoNFCe();

    // The data module's connection variables from the object; a BancoPorta that
    // is not a whole number raises rtl::EConvertError.
    void Parametriza();

    // Opens DataModulo1's connection unless it is open. A refused password shows
    // "Parâmetros de conexão com o Banco de Dados incorretos.", any other failure
    // "Tentativa de Conexão com Banco-Conecta()" with the server's text as the
    // caption; false then.
    bool Conecta();
    // Closes DataModulo1's connection; false, with a message, when it stays open.
    bool Desconecta();

    // The database test of the typed settings, each outcome told by its message:
    // an address (without surrounding blanks) under 5 characters, one of exactly
    // 5 (taken as unreachable without a ping) or one that does not answer 6 pings
    // of 16 bytes, a connection that fails, and a connection made. The settings
    // go into the object (trimmed, not saved) once the address answers; the
    // connection is closed again at the end. Needs DataModulo1.
    void TestaConexaoBanco(
        const QString &endereco, const QString &nome, const QString &usuario, const QString &senha);

    // Sends SEFAZ's service-status request with ACBrNFe1 as it stands and shows
    // "Status: <cStat> <xMotivo>" ("Status Web Services"). Then deletes the
    // request and answer files this request kept, and no other file of the save
    // folder; when the exchange fails they are deleted too and its error raised.
    void TestaStatusServico();

    // The chosen certificate as the form shows it.
    struct TCertificado
    {
        QString NumeroSerie;
        QString Validade; // "dd/mm/yyyy"
        QString RazaoSocial;
        QString Cnpj; // as the certificate carries it; empty when it carries none
    };
    // Shows the certificate list. The chosen one becomes xNumSerieCert, and its
    // CNPJ Emit_Cnpj (digits) when it carries one. Nothing changes when the user
    // chooses none (no value then). The component's errors are raised.
    std::optional<TCertificado> SelecionaCertificado();

    // "" when ACBrNFe1 can load the certificate its settings name; otherwise
    // what the form says at opening: that no certificate is chosen, and why.
    QString AvisoCertificado();
};

namespace TFuncGerais {

// A folder as the save stores it: a value that is not blank once trimmed gets
// a final separator when it has none; a blank one is kept as it is.
QString PastaComSeparador(const QString &pasta);

} // namespace TFuncGerais
