#include "foundation/FuncConfiguracao.h"

#include <QFile>
#include <QFileInfo>

#include <stdexcept>

#include "foundation/FuncArquivos.h"
#include "foundation/FuncEmbaralhador.h"
#include "foundation/ObjetoIni.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FileNames.h"
#include "platform/rtl/IniFile.h"
#include "platform/rtl/Strings.h"

using namespace Qt::Literals::StringLiterals;

namespace TFuncGerais {

namespace {

const QString sConfig = u"CONFIG"_s;
const QString sServidorLocal = u"SERVIDORLOCAL"_s;
const QString sServidor = u"SERVIDOR"_s;
const QString sPdv = u"PDV"_s;
const QString sNfce = u"NFCe"_s;
const QString sDanfe = u"DANFE"_s;
const QString sEmail = u"EMAIL"_s;
const QString sEmitente = u"EMITENTE"_s;
const QString sServidorWeb = u"SERVIDORWEB"_s;

constexpr int chaveConfiguracao = 16;

// The programs that write or read a key.
enum Programas : unsigned { Nenhum = 0, SoGerenciador = 1, Ambos = 3 };

bool inclui(unsigned programas, Programa programa)
{
    return programas & (programa == Programa::Gerenciador ? 1u : 2u);
}

// How a value goes between the file and the object.
enum class Valor {
    Texto, // as it stands; the default when the key is missing
    Constante, // never read: the reader sets the default
    Senha, // scrambled in the file, plain in the object
    Certificado, // the folder is created and the value emptied: the certificate is chosen by serial number
    Pasta, // a local folder, created first; a value shorter than 3 characters gives it
    PastaPorPadrao, // the same, and a missing key gives it too
    Servidor, // a server folder: trimmed and ended with a separator once the whole file is read
};

// When a key is read and written, against the store's state, which is derived
// from UF_Destino and stops the routine when that is not a state index.
enum class Estado {
    Antes, // read and written before it
    GravadaDepois, // read before it, written after it
    Depois, // read and written after it
};

// What Pervista's montaObjetoIni does to a property before its first read.
enum class AoMontar { Mantem, Esvazia, PastaLocal };

// One key of the file.
struct Chave
{
    QString secao;
    QString nome;
    QString TObjetoIni::*propriedade;
    QString padrao;
    Valor valor = Valor::Texto;
    QString pasta; // the local folder under the program folder (Certificado, Pasta, PastaPorPadrao)
    unsigned gravadaPor = Ambos;
    unsigned lidaPor = Ambos;
    Estado estado = Estado::Antes;
    bool recalculada = false; // the writer sets it to its local folder first
    AoMontar aoMontar = AoMontar::Mantem;

    Chave como(Valor v, const QString &local = {}) const
    {
        Chave c = *this;
        c.valor = v;
        c.pasta = local;
        return c;
    }
    Chave soGerenciador() const
    {
        Chave c = *this;
        c.gravadaPor = c.lidaPor = SoGerenciador;
        return c;
    }
    Chave soLida() const
    {
        Chave c = *this;
        c.gravadaPor = Nenhum;
        return c;
    }
    Chave gravadaDepois() const
    {
        Chave c = *this;
        c.estado = Estado::GravadaDepois;
        return c;
    }
    Chave depois() const
    {
        Chave c = *this;
        c.estado = Estado::Depois;
        return c;
    }
    Chave recalcular() const
    {
        Chave c = *this;
        c.recalculada = true;
        return c;
    }
    // montaObjetoIni empties it, or points it at its local folder.
    Chave limpa(AoMontar m = AoMontar::Esvazia) const
    {
        Chave c = *this;
        c.aoMontar = m;
        return c;
    }
};

Chave chave(
    const QString &secao, const QString &nome, QString TObjetoIni::*propriedade, const QString &padrao = {})
{
    Chave c {};
    c.secao = secao;
    c.nome = nome;
    c.propriedade = propriedade;
    c.padrao = padrao;
    return c;
}

using O = TObjetoIni;
const QString xml = u"XML"_s;
const QString outros = u"XML/Outros"_s;

// Every key of the file, in the order a new file is written.
const Chave kChaves[] = {
    chave(sConfig, u"VERSAOINI"_s, &O::VERSAOINI, u"01.00.001"_s).como(Valor::Constante),
    chave(sServidorLocal, u"Leitura"_s, &O::Leitura).como(Valor::Servidor).limpa(),
    chave(sServidorLocal, u"Gravacao"_s, &O::Gravacao).como(Valor::Servidor).limpa(),
    chave(sServidor, u"IpServidor"_s, &O::BancoEndereco).soGerenciador(),
    chave(sServidor, u"BancoNome"_s, &O::BancoNome).soGerenciador(),
    chave(sServidor, u"BancoUsuario"_s, &O::BancoUsuario).soGerenciador(),
    chave(sServidor, u"BancoSenha"_s, &O::BancoSenha).como(Valor::Senha).soGerenciador(),
    chave(sServidor, u"BancoPorta"_s, &O::BancoPorta, u"5432"_s).soGerenciador(),
    chave(sPdv, u"Regime"_s, &O::Regime, u"1"_s).soLida(),
    chave(sNfce, u"Certificado"_s, &O::Certificado).como(Valor::Certificado, u"Certificados"_s).limpa(),
    chave(sNfce, u"TipoAbiente"_s, &O::TipoAbiente, u"1"_s).limpa(),
    chave(sNfce, u"Proxy_Host"_s, &O::Proxy_Host).limpa(),
    chave(sNfce, u"Proxy_Porta"_s, &O::Proxy_Porta).limpa(),
    chave(sNfce, u"Proxy_Usuario"_s, &O::Proxy_Usuario).limpa(),
    chave(sNfce, u"Proxy_Senha"_s, &O::Proxy_Senha).limpa(),
    chave(sNfce, u"Pasta_Schemas"_s, &O::Pasta_Schemas).como(Valor::Pasta, u"Schemas"_s).limpa(),
    chave(sNfce, u"Salva_XMLS"_s, &O::Salva_XMLS)
        .como(Valor::Pasta, xml)
        .recalcular()
        .limpa(AoMontar::PastaLocal),
    chave(sNfce, u"Salva_Contig"_s, &O::Salva_Contig)
        .como(Valor::Pasta, u"XML/Contingencia"_s)
        .recalcular()
        .limpa(),
    chave(sNfce, u"Salva_ContErr"_s, &O::Salva_ContErr)
        .como(Valor::Pasta, u"XML/ContingenciaErro"_s)
        .recalcular()
        .limpa(),
    chave(sNfce, u"Salva_Aprov"_s, &O::Salva_Aprov).como(Valor::Pasta, u"XML/Aprovados"_s).limpa(),
    chave(sNfce, u"Salva_Cancel"_s, &O::Salva_Cancel)
        .como(Valor::Pasta, u"XML/Cancelados"_s)
        .recalcular()
        .limpa(),
    chave(sNfce, u"Salva_Carta"_s, &O::Salva_Carta).como(Valor::PastaPorPadrao, outros).recalcular().limpa(),
    chave(sNfce, u"Salva_Inutil"_s, &O::Salva_Inutil)
        .como(Valor::PastaPorPadrao, outros)
        .recalcular()
        .limpa(),
    chave(sNfce, u"Salva_DPED"_s, &O::Salva_DPED).como(Valor::PastaPorPadrao, outros).recalcular().limpa(),
    chave(sNfce, u"Salva_Evento"_s, &O::Salva_Evento)
        .como(Valor::PastaPorPadrao, outros)
        .recalcular()
        .limpa(),
    chave(sNfce, u"TimeOut"_s, &O::xTime_Out, u"3500"_s),
    chave(sNfce, u"Aguardar"_s, &O::xAguardar, u"2000"_s),
    chave(sNfce, u"Tentativas"_s, &O::xTentativas, u"3"_s),
    chave(sNfce, u"Intervalo"_s, &O::xIntervalo, u"2500"_s),
    chave(sNfce, u"UF_Destino"_s, &O::xUF_Destino, u"18"_s),
    chave(sNfce, u"FormaEmissao"_s, &O::xFormaEmissao, u"0"_s).limpa(),
    chave(sNfce, u"ModeloDF"_s, &O::xModeloDF, u"1"_s),
    chave(sNfce, u"VersaoDF"_s, &O::xVersaoDF, u"2"_s),
    chave(sNfce, u"SSLLib"_s, &O::xSSLLib, u"2"_s),
    chave(sNfce, u"CryptLib"_s, &O::xCryptLib, u"2"_s),
    chave(sNfce, u"HttpLib"_s, &O::xHttpLib, u"1"_s),
    // The key is spelt so in every file, and by Nulvane's reader.
    chave(sNfce, u"XmlSignLig"_s, &O::xXmlSignLib, u"3"_s),
    chave(sNfce, u"SSLType"_s, &O::xSSLType, u"0"_s),
    chave(sNfce, u"NumSerieCertificado"_s, &O::xNumSerieCert),
    chave(sNfce, u"IdCSC"_s, &O::xIdCSC, u"000001"_s).gravadaDepois(),
    chave(sNfce, u"CSC"_s, &O::xCSC).gravadaDepois(),
    chave(sDanfe, u"Danfe_Tipo"_s, &O::Danfe_Tipo, u"0"_s).depois().limpa(),
    chave(sDanfe, u"Danfe_Logo"_s, &O::Danfe_Logo).depois().limpa(),
    chave(sEmail, u"Email_SMTP"_s, &O::Email_SMTP).depois().limpa(),
    chave(sEmail, u"Email_PORTA"_s, &O::Email_PORTA).depois().limpa(),
    chave(sEmail, u"Email_USUARIO"_s, &O::Email_USUARIO).depois().limpa(),
    chave(sEmail, u"Email_SENHA"_s, &O::Email_SENHA).depois().limpa(),
    chave(sEmail, u"Email_ASSUNTO"_s, &O::Email_ASSUNTO).depois().limpa(),
    chave(sEmail, u"Email_MENSAGEM"_s, &O::Email_MENSAGEM).depois().limpa(),
    chave(sEmitente, u"Emit_Cnpj"_s, &O::Emit_Cnpj).depois(),
    chave(sEmitente, u"Emit_Insc_Est"_s, &O::Emit_Insc_Est).depois().soLida(),
    chave(sEmitente, u"Emit_Razao"_s, &O::Emit_Razao, u"Configurar o Cliente"_s).depois().soLida(),
    chave(sEmitente, u"Emit_Fantasia"_s, &O::Emit_Fantasia).depois().soLida(),
    chave(sEmitente, u"Emit_Fone"_s, &O::Emit_Fone).depois().soLida(),
    chave(sEmitente, u"Emit_CEP"_s, &O::Emit_CEP).depois().soLida(),
    chave(sEmitente, u"Emit_Endereco"_s, &O::Emit_Endereco).depois().soLida(),
    chave(sEmitente, u"Emit_Numero"_s, &O::Emit_Numero).depois().soLida(),
    chave(sEmitente, u"Emit_Complemento"_s, &O::Emit_Complemento).depois().soLida(),
    chave(sEmitente, u"Emit_Bairro"_s, &O::Emit_Bairro).depois().soLida(),
    chave(sEmitente, u"Emit_Cidade"_s, &O::Emit_Cidade).depois().soLida(),
    chave(sEmitente, u"Emit_CodCidade"_s, &O::Emit_CodCidade).depois().soLida(),
    chave(sServidorWeb, u"ServWeb"_s, &O::ServWeb).depois().soGerenciador(),
    chave(sServidorWeb, u"URL_API"_s, &O::URL_API).depois().soGerenciador(),
    chave(sServidorWeb, u"Chave_API"_s, &O::Chave_API).como(Valor::Senha).depois().soGerenciador(),
    chave(sServidorWeb, u"CA_API"_s, &O::CA_API).depois().soGerenciador(),
};

const Chave &chaveDe(QString TObjetoIni::*propriedade)
{
    for (const Chave &c : kChaves)
        if (c.propriedade == propriedade)
            return c;
    throw std::logic_error("configuration key not in the table");
}

// The server folders: a value that is not blank ends with a separator; a blank
// one is left as read.
QString pastaServidor(const QString &value)
{
    const QString trimmed = rtl::Trim(rtl::toSlashes(value));
    return trimmed.isEmpty() ? value : rtl::withSeparator(trimmed);
}

void le(const rtl::IniFile &ini, const Chave &c, TObjetoIni &o, const QString &pf)
{
    QString &v = o.*c.propriedade;
    const QString local = pf + c.pasta;
    if (!c.pasta.isEmpty())
        ChecaCriaSub(local, u"2"_s); // a folder that cannot be created is not our concern here
    switch (c.valor) {
    case Valor::Constante:
        v = c.padrao;
        return;
    case Valor::Certificado:
        v.clear();
        return;
    case Valor::Senha:
        v = DecryptSTR2(ini.ReadString(c.secao, c.nome, c.padrao), chaveConfiguracao);
        return;
    case Valor::Pasta:
    case Valor::PastaPorPadrao: {
        // The test is on the value as read; a "\" written on the store's
        // Windows server is a separator.
        const QString lido
            = ini.ReadString(c.secao, c.nome, c.valor == Valor::PastaPorPadrao ? local : c.padrao);
        v = lido.size() < 3 ? local : rtl::toSlashes(lido);
        return;
    }
    case Valor::Texto:
    case Valor::Servidor:
        v = ini.ReadString(c.secao, c.nome, c.padrao);
        return;
    }
}

// Only the file holds the scrambled password: the object keeps the plain one,
// so a failed re-read or a second save cannot scramble it twice.
void grava(rtl::IniFile &ini, const Chave &c, const TObjetoIni &o)
{
    const QString &v = o.*c.propriedade;
    ini.WriteString(c.secao, c.nome, c.valor == Valor::Senha ? EncryptSTR2(v, chaveConfiguracao) : v);
}

// Saving over a file that exists but could not be read would replace every key
// this program does not write (another program's settings) with nothing.
void confereLido(const rtl::IniFile &ini, const QString &arquivo)
{
    if (!ini.loaded() && QFileInfo::exists(arquivo))
        throw std::runtime_error(
            u"Não foi possível ler o arquivo de configuração %1"_s.arg(arquivo).toStdString());
}

void salva(rtl::IniFile &ini)
{
    QString error;
    if (!ini.save(&error, QFile::ReadOwner | QFile::WriteOwner))
        throw std::runtime_error(error.toStdString());
}

} // namespace

QString ArquivoConfiguracao()
{
    return rtl::resolvePath(rtl::programFolder() + u"Config_Corvane.Ini"_s);
}

QString LeIniFile(const QString &, const QString &lTipoArquivo, Programa programa)
{
    TObjetoIni *o = ClObjetoIni;
    if (!o)
        return QString();
    const QString pf = rtl::programFolder();
    const rtl::IniFile ini(lTipoArquivo == u"INI"_s ? ArquivoConfiguracao() : lTipoArquivo);

    for (const Chave &c : kChaves)
        if (c.estado != Estado::Depois && inclui(c.lidaPor, programa))
            le(ini, c, *o, pf);
    // A bad state index stops the read here, as the caller's handler expects.
    o->Emit_Estado = EstadoUF(o->xUF_Destino);
    for (const Chave &c : kChaves)
        if (c.estado == Estado::Depois && inclui(c.lidaPor, programa))
            le(ini, c, *o, pf);

    for (const Chave &c : kChaves)
        if (c.valor == Valor::Servidor)
            o->*c.propriedade = pastaServidor(o->*c.propriedade);
    return QString();
}

void GravaValorIniFile(QString TObjetoIni::*propriedade, const QString &valor)
{
    const Chave &c = chaveDe(propriedade);
    if (c.valor == Valor::Senha && !RecusaSenhaBanco(valor).isEmpty())
        throw std::runtime_error(
            u"O valor de %1/%2 contém caracteres que o arquivo de configuração não guarda. Nada foi gravado."_s
                .arg(c.secao, c.nome)
                .toStdString());
    const QString arquivo = ArquivoConfiguracao();
    rtl::IniFile ini(arquivo);
    confereLido(ini, arquivo);
    TObjetoIni o;
    o.*propriedade = valor;
    grava(ini, c, o);
    salva(ini);
}

QString GravaIniFile(const QString &, Programa programa)
{
    TObjetoIni *o = ClObjetoIni;
    if (!o)
        return QString();
    const QString arquivo = ArquivoConfiguracao();
    rtl::IniFile ini(arquivo);
    confereLido(ini, arquivo);
    // A password the scrambler cannot keep would come back without its refused
    // characters, and the next start could not log in: nothing is written.
    for (const Chave &c : kChaves) {
        if (c.valor != Valor::Senha || !inclui(c.gravadaPor, programa))
            continue;
        const QString recusa = RecusaSenhaBanco(o->*c.propriedade);
        if (!recusa.isEmpty())
            throw std::runtime_error(recusa.toStdString());
    }

    // The local save folders are the saving program's, whatever they held.
    for (const Chave &c : kChaves)
        if (c.recalculada)
            o->*c.propriedade = rtl::programFolder() + c.pasta + u'/';
    for (const Chave &c : kChaves)
        if (c.estado == Estado::Antes && inclui(c.gravadaPor, programa))
            grava(ini, c, *o);

    try {
        o->Emit_Estado = EstadoUF(o->xUF_Destino);
    } catch (...) {
        // What was written so far stays in the file, as a write-through file
        // would have it; the caller's handler still sees the error.
        try {
            salva(ini);
        } catch (...) {
        }
        throw;
    }

    for (const Chave &c : kChaves)
        if (c.estado == Estado::GravadaDepois && inclui(c.gravadaPor, programa))
            grava(ini, c, *o);
    if (programa == Programa::Gerenciador) {
        // From October 2018 SEFAZ takes only layout 4.00.
        if (Dat_Car(rtl::Date()) >= u"181000"_s)
            o->xVersaoDF = u"3"_s;
        if (o->xVersaoDF < u"2"_s)
            o->xVersaoDF = u"2"_s;
        grava(ini, chaveDe(&TObjetoIni::xVersaoDF), *o);
    }
    for (const Chave &c : kChaves)
        if (c.estado == Estado::Depois && inclui(c.gravadaPor, programa))
            grava(ini, c, *o);
    salva(ini);
    return QString();
}

void montaObjetoIni()
{
    TObjetoIni *o = ClObjetoIni;
    if (!o)
        return;
    for (const Chave &c : kChaves) {
        if (c.aoMontar == AoMontar::Esvazia)
            (o->*c.propriedade).clear();
        else if (c.aoMontar == AoMontar::PastaLocal)
            o->*c.propriedade = rtl::programFolder() + c.pasta;
    }
}

} // namespace TFuncGerais
