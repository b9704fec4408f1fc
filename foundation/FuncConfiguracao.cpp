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

// A save folder read from the file: a value shorter than 3 characters (as read)
// gives the local folder; a "\" written on the store's Windows server is a separator.
QString pastaLida(const rtl::IniFile &ini, const QString &key, const QString &def, const QString &fallback)
{
    const QString value = ini.ReadString(sNfce, key, def);
    return value.size() < 3 ? fallback : rtl::toSlashes(value);
}

// The server folders: a value that is not blank ends with a separator; a blank
// one is left as read.
QString pastaServidor(const QString &value)
{
    const QString trimmed = rtl::Trim(rtl::toSlashes(value));
    return trimmed.isEmpty() ? value : rtl::withSeparator(trimmed);
}

void criaPasta(const QString &path)
{
    ChecaCriaSub(path, u"2"_s); // a folder that cannot be created is not our concern here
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
    const bool gerenciador = programa == Programa::Gerenciador;
    const rtl::IniFile ini(lTipoArquivo == u"INI"_s ? ArquivoConfiguracao() : lTipoArquivo);

    o->VERSAOINI = u"01.00.001"_s;
    if (gerenciador) {
        o->BancoEndereco = ini.ReadString(sServidor, u"IpServidor"_s, QString());
        o->BancoNome = ini.ReadString(sServidor, u"BancoNome"_s, QString());
        o->BancoUsuario = ini.ReadString(sServidor, u"BancoUsuario"_s, QString());
        o->BancoSenha = DecryptSTR2(ini.ReadString(sServidor, u"BancoSenha"_s, QString()), chaveConfiguracao);
        o->BancoPorta = ini.ReadString(sServidor, u"BancoPorta"_s, u"5432"_s);
    }
    o->Regime = ini.ReadString(sPdv, u"Regime"_s, u"1"_s);
    o->Leitura = ini.ReadString(sServidorLocal, u"Leitura"_s, QString());
    o->Gravacao = ini.ReadString(sServidorLocal, u"Gravacao"_s, QString());

    // A certificate path is never kept: the certificate is chosen by serial number.
    criaPasta(pf + u"Certificados"_s);
    o->Certificado.clear();

    o->TipoAbiente = ini.ReadString(sNfce, u"TipoAbiente"_s, u"1"_s);
    o->Proxy_Host = ini.ReadString(sNfce, u"Proxy_Host"_s, QString());
    o->Proxy_Porta = ini.ReadString(sNfce, u"Proxy_Porta"_s, QString());
    o->Proxy_Usuario = ini.ReadString(sNfce, u"Proxy_Usuario"_s, QString());
    o->Proxy_Senha = ini.ReadString(sNfce, u"Proxy_Senha"_s, QString());
    criaPasta(pf + u"Schemas"_s);
    o->Pasta_Schemas = pastaLida(ini, u"Pasta_Schemas"_s, QString(), pf + u"Schemas"_s);

    const QString xml = pf + u"XML"_s;
    const struct
    {
        QString *property;
        QString key;
        QString folder;
    } pastas[] = {
        { &o->Salva_XMLS, u"Salva_XMLS"_s, xml },
        { &o->Salva_Contig, u"Salva_Contig"_s, xml + u"/Contingencia"_s },
        { &o->Salva_ContErr, u"Salva_ContErr"_s, xml + u"/ContingenciaErro"_s },
        { &o->Salva_Aprov, u"Salva_Aprov"_s, xml + u"/Aprovados"_s },
        { &o->Salva_Cancel, u"Salva_Cancel"_s, xml + u"/Cancelados"_s },
    };
    for (const auto &p : pastas) {
        criaPasta(p.folder);
        *p.property = pastaLida(ini, p.key, QString(), p.folder);
    }
    const QString outros = xml + u"/Outros"_s;
    criaPasta(outros);
    for (auto [property, key] : { std::pair { &o->Salva_Carta, u"Salva_Carta"_s },
             std::pair { &o->Salva_Inutil, u"Salva_Inutil"_s }, std::pair { &o->Salva_DPED, u"Salva_DPED"_s },
             std::pair { &o->Salva_Evento, u"Salva_Evento"_s } })
        *property = pastaLida(ini, key, outros, outros);

    o->xTime_Out = ini.ReadString(sNfce, u"TimeOut"_s, u"3500"_s);
    o->xAguardar = ini.ReadString(sNfce, u"Aguardar"_s, u"2000"_s);
    o->xTentativas = ini.ReadString(sNfce, u"Tentativas"_s, u"3"_s);
    o->xIntervalo = ini.ReadString(sNfce, u"Intervalo"_s, u"2500"_s);
    o->xUF_Destino = ini.ReadString(sNfce, u"UF_Destino"_s, u"18"_s);
    o->xFormaEmissao = ini.ReadString(sNfce, u"FormaEmissao"_s, u"0"_s);
    o->xModeloDF = ini.ReadString(sNfce, u"ModeloDF"_s, u"1"_s);
    o->xVersaoDF = ini.ReadString(sNfce, u"VersaoDF"_s, u"2"_s);
    o->xSSLLib = ini.ReadString(sNfce, u"SSLLib"_s, u"2"_s);
    o->xCryptLib = ini.ReadString(sNfce, u"CryptLib"_s, u"2"_s);
    o->xHttpLib = ini.ReadString(sNfce, u"HttpLib"_s, u"1"_s);
    o->xXmlSignLib = ini.ReadString(sNfce, u"XmlSignLig"_s, u"3"_s); // the key is spelt so in every file
    o->xSSLType = ini.ReadString(sNfce, u"SSLType"_s, u"0"_s);
    o->xNumSerieCert = ini.ReadString(sNfce, u"NumSerieCertificado"_s, QString());
    o->xIdCSC = ini.ReadString(sNfce, u"IdCSC"_s, u"000001"_s);
    o->xCSC = ini.ReadString(sNfce, u"CSC"_s, QString());

    // A bad state index stops the read here, as the caller's handler expects.
    o->Emit_Estado = EstadoUF(o->xUF_Destino);

    o->Danfe_Tipo = ini.ReadString(sDanfe, u"Danfe_Tipo"_s, u"0"_s);
    o->Danfe_Logo = ini.ReadString(sDanfe, u"Danfe_Logo"_s, QString());
    for (auto [property, key] :
        { std::pair { &o->Email_SMTP, u"Email_SMTP"_s }, std::pair { &o->Email_PORTA, u"Email_PORTA"_s },
            std::pair { &o->Email_USUARIO, u"Email_USUARIO"_s },
            std::pair { &o->Email_SENHA, u"Email_SENHA"_s },
            std::pair { &o->Email_ASSUNTO, u"Email_ASSUNTO"_s },
            std::pair { &o->Email_MENSAGEM, u"Email_MENSAGEM"_s } })
        *property = ini.ReadString(sEmail, key, QString());
    for (auto [property, key] :
        { std::pair { &o->Emit_Cnpj, u"Emit_Cnpj"_s }, std::pair { &o->Emit_Insc_Est, u"Emit_Insc_Est"_s },
            std::pair { &o->Emit_Fantasia, u"Emit_Fantasia"_s }, std::pair { &o->Emit_Fone, u"Emit_Fone"_s },
            std::pair { &o->Emit_CEP, u"Emit_CEP"_s }, std::pair { &o->Emit_Endereco, u"Emit_Endereco"_s },
            std::pair { &o->Emit_Numero, u"Emit_Numero"_s },
            std::pair { &o->Emit_Complemento, u"Emit_Complemento"_s },
            std::pair { &o->Emit_Bairro, u"Emit_Bairro"_s }, std::pair { &o->Emit_Cidade, u"Emit_Cidade"_s },
            std::pair { &o->Emit_CodCidade, u"Emit_CodCidade"_s } })
        *property = ini.ReadString(sEmitente, key, QString());
    o->Emit_Razao = ini.ReadString(sEmitente, u"Emit_Razao"_s, u"Configurar o Cliente"_s);
    if (gerenciador)
        o->ServWeb = ini.ReadString(sServidorWeb, u"ServWeb"_s, QString());

    o->Leitura = pastaServidor(o->Leitura);
    o->Gravacao = pastaServidor(o->Gravacao);
    return QString();
}

QString GravaIniFile(const QString &, Programa programa)
{
    TObjetoIni *o = ClObjetoIni;
    if (!o)
        return QString();
    const bool gerenciador = programa == Programa::Gerenciador;
    const QString arquivo = ArquivoConfiguracao();
    rtl::IniFile ini(arquivo);
    // Saving over a file that exists but could not be read would replace every
    // key this program does not write (another program's settings) with nothing.
    if (!ini.loaded() && QFileInfo::exists(arquivo))
        throw std::runtime_error(
            u"Não foi possível ler o arquivo de configuração %1"_s.arg(arquivo).toStdString());
    o->Salva_XMLS = rtl::programFolder() + u"XML/"_s;

    ini.WriteString(sConfig, u"VERSAOINI"_s, o->VERSAOINI);
    ini.WriteString(sServidorLocal, u"Leitura"_s, o->Leitura);
    ini.WriteString(sServidorLocal, u"Gravacao"_s, o->Gravacao);
    if (gerenciador) {
        ini.WriteString(sServidor, u"IpServidor"_s, o->BancoEndereco);
        ini.WriteString(sServidor, u"BancoNome"_s, o->BancoNome);
        ini.WriteString(sServidor, u"BancoUsuario"_s, o->BancoUsuario);
        // Only the file holds the scrambled text: the object keeps the plain
        // password, so a failed re-read or a second save cannot scramble it twice.
        ini.WriteString(sServidor, u"BancoSenha"_s, EncryptSTR2(o->BancoSenha, chaveConfiguracao));
        ini.WriteString(sServidor, u"BancoPorta"_s, o->BancoPorta);
    }

    const QString xml = rtl::Trim(o->Salva_XMLS);
    o->Salva_Contig = xml + u"Contingencia/"_s;
    o->Salva_ContErr = xml + u"ContingenciaErro/"_s;
    o->Salva_Carta = xml + u"Outros/"_s;
    o->Salva_Cancel = xml + u"Cancelados/"_s;
    o->Salva_Inutil = o->Salva_Carta;
    o->Salva_Evento = o->Salva_Carta;
    o->Salva_DPED = o->Salva_Carta;

    const std::pair<QString, const QString *> nfce[] = {
        { u"Certificado"_s, &o->Certificado },
        { u"TipoAbiente"_s, &o->TipoAbiente },
        { u"Proxy_Host"_s, &o->Proxy_Host },
        { u"Proxy_Porta"_s, &o->Proxy_Porta },
        { u"Proxy_Usuario"_s, &o->Proxy_Usuario },
        { u"Proxy_Senha"_s, &o->Proxy_Senha },
        { u"Pasta_Schemas"_s, &o->Pasta_Schemas },
        { u"Salva_XMLS"_s, &o->Salva_XMLS },
        { u"Salva_Contig"_s, &o->Salva_Contig },
        { u"Salva_ContErr"_s, &o->Salva_ContErr },
        { u"Salva_Aprov"_s, &o->Salva_Aprov },
        { u"Salva_Cancel"_s, &o->Salva_Cancel },
        { u"Salva_Carta"_s, &o->Salva_Carta },
        { u"Salva_Inutil"_s, &o->Salva_Inutil },
        { u"Salva_DPED"_s, &o->Salva_DPED },
        { u"Salva_Evento"_s, &o->Salva_Evento },
        { u"TimeOut"_s, &o->xTime_Out },
        { u"Aguardar"_s, &o->xAguardar },
        { u"Tentativas"_s, &o->xTentativas },
        { u"Intervalo"_s, &o->xIntervalo },
        { u"UF_Destino"_s, &o->xUF_Destino },
        { u"FormaEmissao"_s, &o->xFormaEmissao },
        { u"ModeloDF"_s, &o->xModeloDF },
        { u"VersaoDF"_s, &o->xVersaoDF },
        { u"SSLLib"_s, &o->xSSLLib },
        { u"CryptLib"_s, &o->xCryptLib },
        { u"HttpLib"_s, &o->xHttpLib },
        { u"XmlSignLig"_s, &o->xXmlSignLib },
        { u"SSLType"_s, &o->xSSLType },
        { u"NumSerieCertificado"_s, &o->xNumSerieCert },
    };
    for (const auto &[key, value] : nfce)
        ini.WriteString(sNfce, key, *value);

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

    ini.WriteString(sNfce, u"IdCSC"_s, o->xIdCSC);
    ini.WriteString(sNfce, u"CSC"_s, o->xCSC);
    if (gerenciador) {
        // From October 2018 SEFAZ takes only layout 4.00.
        if (Dat_Car(rtl::Date()) >= u"181000"_s)
            o->xVersaoDF = u"3"_s;
        if (o->xVersaoDF < u"2"_s)
            o->xVersaoDF = u"2"_s;
        ini.WriteString(sNfce, u"VersaoDF"_s, o->xVersaoDF);
    }

    ini.WriteString(sDanfe, u"Danfe_Tipo"_s, o->Danfe_Tipo);
    ini.WriteString(sDanfe, u"Danfe_Logo"_s, o->Danfe_Logo);
    for (const auto &[key, value] :
        { std::pair { u"Email_SMTP"_s, &o->Email_SMTP }, std::pair { u"Email_PORTA"_s, &o->Email_PORTA },
            std::pair { u"Email_USUARIO"_s, &o->Email_USUARIO },
            std::pair { u"Email_SENHA"_s, &o->Email_SENHA },
            std::pair { u"Email_ASSUNTO"_s, &o->Email_ASSUNTO },
            std::pair { u"Email_MENSAGEM"_s, &o->Email_MENSAGEM } })
        ini.WriteString(sEmail, key, *value);
    ini.WriteString(sEmitente, u"Emit_Cnpj"_s, o->Emit_Cnpj);
    if (gerenciador)
        ini.WriteString(sServidorWeb, u"ServWeb"_s, o->ServWeb);
    salva(ini);
    return QString();
}

void montaObjetoIni()
{
    TObjetoIni *o = ClObjetoIni;
    if (!o)
        return;
    for (QString *s : { &o->Leitura, &o->Gravacao, &o->Certificado, &o->TipoAbiente, &o->Proxy_Host,
             &o->Proxy_Porta, &o->Proxy_Usuario, &o->Proxy_Senha, &o->xFormaEmissao, &o->Pasta_Schemas })
        s->clear();
    o->Salva_XMLS = rtl::programFolder() + u"XML"_s;
    for (QString *s : { &o->Salva_Contig, &o->Salva_ContErr, &o->Salva_Aprov, &o->Salva_Cancel,
             &o->Salva_Carta, &o->Salva_Inutil, &o->Salva_DPED, &o->Salva_Evento, &o->Danfe_Tipo,
             &o->Danfe_Logo, &o->Email_SMTP, &o->Email_PORTA, &o->Email_USUARIO, &o->Email_SENHA,
             &o->Email_ASSUNTO, &o->Email_MENSAGEM })
        s->clear();
}

} // namespace TFuncGerais
