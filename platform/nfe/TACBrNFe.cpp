#include "platform/nfe/TACBrNFe.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTimeZone>

#include "platform/nfe/ChaveAcesso.h"
#include "platform/nfe/Falhas.h"
#include "platform/nfe/SchemaValidator.h"
#include "platform/nfe/XmlDocument.h"
#include "platform/nfe/XmlSigner.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Strings.h"

namespace {

// TWebServices learns its owner when it offers setOwner; until then it is a
// placeholder and nothing is called.
template <typename W> void attachOwner(W &w, TACBrNFe *owner)
{
    if constexpr (requires { w.setOwner(owner); })
        w.setOwner(owner);
}

} // namespace

// ---------------------------------------------------------------- helpers

namespace nfe {

QString formatarDataHoraUTC(const QDateTime &dtIn)
{
    QDateTime dt = dtIn;
    if (dt.timeSpec() == Qt::LocalTime || dt.timeSpec() == Qt::TimeZone)
        dt = dt.toOffsetFromUtc(dt.offsetFromUtc());
    const int offset = dt.offsetFromUtc();
    const int abs = offset < 0 ? -offset : offset;
    return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + (offset < 0 ? u'-' : u'+')
        + QString::number(abs / 3600).rightJustified(2, u'0') + u':'
        + QString::number((abs % 3600) / 60).rightJustified(2, u'0');
}

QDateTime lerDataHoraUTC(const QString &s)
{
    static const QRegularExpression re(QStringLiteral(
        R"(^(\d{4})-(\d{2})-(\d{2})T(\d{2}):(\d{2}):(\d{2})(?:\.\d+)?(Z|([+-])(\d{2}):(\d{2}))?$)"));
    const QRegularExpressionMatch m = re.match(s.trimmed());
    if (!m.hasMatch())
        return {};
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime time(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!date.isValid() || !time.isValid())
        return {};
    int offset = 0;
    if (!m.captured(8).isEmpty()) {
        offset = m.captured(9).toInt() * 3600 + m.captured(10).toInt() * 60;
        if (m.captured(8) == u"-")
            offset = -offset;
    } else if (m.captured(7).isEmpty()) {
        return QDateTime(date, time); // no offset given: local time
    }
    return QDateTime(date, time, Qt::OffsetFromUTC, offset);
}

QString retirarAcentos(const QString &s)
{
    QString out;
    out.reserve(s.size());
    for (QChar c : s) {
        if (c.unicode() < 0x80) {
            out += c;
            continue;
        }
        const QString d = QString(c).normalized(QString::NormalizationForm_D);
        for (QChar part : d)
            if (part.category() != QChar::Mark_NonSpacing)
                out += part;
    }
    return out;
}

} // namespace nfe

// ---------------------------------------------------------------- TSSL

nfe::CertificateStore TSSL::repositorio() const
{
    const QString configured = m_owner->Configuracoes.Certificados.ArquivoPFX.trimmed();
    if (!configured.isEmpty() && QFileInfo(configured).isDir())
        return nfe::CertificateStore(configured);
    return nfe::CertificateStore(nfe::CertificateStore::defaultFolder());
}

const nfe::Certificado &TSSL::certificado()
{
    if (m_cert)
        return *m_cert;
    const TCertificadosConf &conf = m_owner->Configuracoes.Certificados;
    const QString file = conf.ArquivoPFX.trimmed();
    if (!file.isEmpty() && QFileInfo(file).isFile()) {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            throw EACBrNFeException(nfe::falhas::arquivoCertificadoIlegivel(file));
        nfe::Certificado c = nfe::Certificado::fromPkcs12(f.readAll(), conf.Senha.toUtf8());
        if (!conf.NumeroSerie.trimmed().isEmpty()
            && nfe::normalizarNumeroSerie(conf.NumeroSerie) != c.info().numeroSerie)
            throw EACBrNFeException(nfe::falhas::certificadoForaDoArquivo(conf.NumeroSerie.trimmed(), file));
        m_cert = c;
        return *m_cert;
    }
    m_cert = repositorio().find(conf.NumeroSerie);
    return *m_cert;
}

const nfe::Certificado &TSSL::certificadoValido()
{
    const nfe::Certificado &c = certificado();
    const QDateTime now = rtl::Now().toUTC();
    if (c.expirado(now))
        throw EACBrNFeException(
            nfe::falhas::certificadoExpirado(rtl::DateToStr(c.info().validade.toLocalTime().date())));
    return c;
}

QString TSSL::SelecionarCertificado()
{
    if (!Seletor)
        throw EACBrNFeException(QStringLiteral("Nenhuma lista de certificados disponível para a seleção"));
    const QString serial = Seletor(repositorio().list()).trimmed();
    if (serial.isEmpty())
        return {};
    m_owner->Configuracoes.Certificados.NumeroSerie = serial;
    m_cert.reset();
    certificado();
    return serial;
}

QDateTime TSSL::CertDataVenc()
{
    return certificado().info().validade.toLocalTime();
}

QString TSSL::CertRazaoSocial()
{
    return certificado().info().razaoSocial;
}

QString TSSL::CertCNPJ()
{
    return certificado().info().cnpj;
}

QString TSSL::CertNumeroSerie()
{
    return certificado().info().numeroSerie;
}

QSsl::SslProtocol TSSL::protocoloTls() const
{
    return SSLType == LT_TLSv1_3 ? QSsl::TlsV1_3OrLater : QSsl::TlsV1_2OrLater;
}

// ---------------------------------------------------------------- TACBrNFe

TACBrNFe::TACBrNFe()
    : SSL(this)
    , NotasFiscais(this)
    , EventoNFe(this)
{
    nfe::initXmlLibraries();
    attachOwner(WebServices, this);
}

TACBrNFe::~TACBrNFe() = default;

void TACBrNFe::setStatus(TStatusACBrNFe status)
{
    m_status = status;
    if (OnStatusChange)
        OnStatusChange();
}

QString TACBrNFe::PathSchemas() const
{
    const QString p = Configuracoes.Arquivos.PathSchemas.trimmed();
    return p.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/Schemas") : p;
}

QString TACBrNFe::ValidarSchema(const QByteArray &xml, const QString &schemaFile) const
{
    return nfe::SchemaValidator(PathSchemas()).validar(xml, schemaFile);
}

void TACBrNFe::ValidarOuLevantar(const QByteArray &xml, const QString &schemaFile) const
{
    const QString error = ValidarSchema(xml, schemaFile);
    if (!error.isEmpty())
        throw EACBrNFeException(error);
}

nfe::TabelaServicos TACBrNFe::Servicos() const
{
    return nfe::TabelaServicos(Configuracoes.Arquivos.ArquivoServicos);
}

QString TACBrNFe::TratarTexto(const QString &s) const
{
    return Configuracoes.Geral.RetirarAcentos ? nfe::retirarAcentos(s) : s;
}

QByteArray TACBrNFe::Assinar(const QByteArray &xml, const char *elemento)
{
    return nfe::XmlSigner::signDocument(xml, elemento, SSL.certificadoValido());
}

QByteArray TACBrNFe::GerarInutilizacao(const QString &CNPJ, const QString &Justificativa, int Ano, int Modelo,
    int Serie, int NumeroInicial, int NumeroFinal)
{
    const QString cnpj = CNPJ.trimmed();
    if (!nfe::cnpjValido(cnpj))
        throw EACBrNFeException(QStringLiteral("CNPJ: ") + cnpj + QStringLiteral(", inválido."));
    // The length rule counts the text as typed, blanks inside included; only
    // line breaks and tabs, which SEFAZ's text type refuses, become blanks.
    QString typed = Justificativa;
    for (QChar &c : typed)
        if (c.isSpace())
            c = u' ';
    const QString just = TratarTexto(typed.trimmed());
    if (just.size() < 15)
        throw EACBrNFeException(QStringLiteral(
            "Informar uma Justificativa para Inutilização de numeração com no mínimo 15 caracteres"));
    if (just.size() > 255)
        throw EACBrNFeException(QStringLiteral("Justificativa da Inutilização com mais de 255 caracteres"));
    if (Ano < 0 || (Ano > 99 && (Ano < 2000 || Ano > 2099)))
        throw EACBrNFeException(QStringLiteral("Ano da Inutilização inválido: ") + QString::number(Ano));
    if (Modelo != 55 && Modelo != 65)
        throw EACBrNFeException(
            QStringLiteral("Modelo da Inutilização inválido: ") + QString::number(Modelo));
    if (Serie < 0 || Serie > 999)
        throw EACBrNFeException(QStringLiteral("Série da Inutilização inválida: ") + QString::number(Serie));
    if (NumeroInicial < 1 || NumeroInicial > 999999999 || NumeroFinal < 1 || NumeroFinal > 999999999)
        throw EACBrNFeException(QStringLiteral("Numeração da Inutilização inválida: %1 a %2")
                                    .arg(NumeroInicial)
                                    .arg(NumeroFinal));
    const int cUF = nfe::codigoUF(Configuracoes.WebServices.UF.value());
    const QString ano = QString::number(Ano % 100).rightJustified(2, u'0');
    const QString id = QStringLiteral("ID") + QString::number(cUF) + ano + cnpj
        + QString::number(Modelo).rightJustified(2, u'0') + QString::number(Serie).rightJustified(3, u'0')
        + QString::number(NumeroInicial).rightJustified(9, u'0')
        + QString::number(NumeroFinal).rightJustified(9, u'0');
    const QString xml = QStringLiteral("<inutNFe xmlns=\"") + QLatin1String(nfe::kNfeNamespace)
        + QStringLiteral("\" versao=\"4.00\"><infInut Id=\"") + id + QStringLiteral("\"><tpAmb>")
        + QString::number(nfe::codigoAmbiente(Configuracoes.WebServices.Ambiente))
        + QStringLiteral("</tpAmb><xServ>INUTILIZAR</xServ><cUF>") + QString::number(cUF)
        + QStringLiteral("</cUF><ano>") + ano + QStringLiteral("</ano><CNPJ>") + cnpj
        + QStringLiteral("</CNPJ><mod>") + QString::number(Modelo) + QStringLiteral("</mod><serie>")
        + QString::number(Serie) + QStringLiteral("</serie><nNFIni>") + QString::number(NumeroInicial)
        + QStringLiteral("</nNFIni><nNFFin>") + QString::number(NumeroFinal)
        + QStringLiteral("</nNFFin><xJust>") + nfe::escape(just)
        + QStringLiteral("</xJust></infInut></inutNFe>");
    InutNFe = TInutNFe { id, cnpj, just, Ano, Modelo, Serie, NumeroInicial, NumeroFinal, {} };
    InutNFe.XML = Assinar(xml.toUtf8(), "infInut");
    return InutNFe.XML;
}

// ---------------------------------------------------------------- events

QString TInfEvento::id() const
{
    return QStringLiteral("ID110111") + chNFe + QString::number(nSeqEvento).rightJustified(2, u'0');
}

TEventoItem &TEventoNFe::TEventoCollection::operator[](int i) const
{
    if (i < 0 || i >= int(owner->m_items.size()))
        throw EACBrNFeException(QStringLiteral("Evento inexistente: índice %1").arg(i));
    return owner->m_items[size_t(i)];
}

QByteArray TEventoNFe::GerarXML(int idLote)
{
    if (m_items.empty())
        throw EACBrNFeException(QStringLiteral("Nenhum evento adicionado"));
    if (idLote < 0)
        throw EACBrNFeException(QStringLiteral("Número do lote de eventos inválido"));
    QByteArray lote = "<envEvento xmlns=\"" + QByteArray(nfe::kNfeNamespace) + "\" versao=\"1.00\"><idLote>"
        + QByteArray::number(idLote) + "</idLote>";
    const int tpAmb = nfe::codigoAmbiente(m_owner->Configuracoes.WebServices.Ambiente);
    for (TEventoItem &item : m_items) {
        const TInfEvento &e = item.InfEvento;
        const QString chave = e.chNFe.trimmed();
        if (!nfe::chaveValida(chave))
            throw EACBrNFeException(QStringLiteral("Chave de acesso inválida no evento: ") + chave);
        QString autor = e.CNPJ.trimmed();
        const bool cpf = autor.size() == 11 && rtl::allAsciiDigits(autor);
        if (!cpf && !nfe::cnpjValido(autor))
            throw EACBrNFeException(QStringLiteral("CNPJ: ") + autor + QStringLiteral(", inválido."));
        const QString nProt = e.detEvento.nProt.trimmed();
        if (nProt.size() != 15 || !rtl::allAsciiDigits(nProt))
            throw EACBrNFeException(QStringLiteral("Protocolo de autorização inválido no evento: ") + nProt);
        const QString just = m_owner->TratarTexto(e.detEvento.xJust.simplified());
        if (just.size() < 15 || just.size() > 255)
            throw EACBrNFeException(
                QStringLiteral("Justificativa do cancelamento deve ter de 15 a 255 caracteres"));
        if (e.nSeqEvento < 1 || e.nSeqEvento > 20)
            throw EACBrNFeException(QStringLiteral("Sequência do evento inválida: %1").arg(e.nSeqEvento));
        const int cOrgao = e.cOrgao != 0 ? e.cOrgao : chave.left(2).toInt();
        const QDateTime when = e.dhEvento.isValid() ? e.dhEvento : rtl::Now();
        TInfEvento fixed = e;
        fixed.chNFe = chave;
        const QString xml = QStringLiteral("<evento xmlns=\"") + QLatin1String(nfe::kNfeNamespace)
            + QStringLiteral("\" versao=\"1.00\"><infEvento Id=\"") + fixed.id()
            + QStringLiteral("\"><cOrgao>") + QString::number(cOrgao) + QStringLiteral("</cOrgao><tpAmb>")
            + QString::number(tpAmb) + QStringLiteral("</tpAmb>")
            + (cpf ? QStringLiteral("<CPF>") + autor + QStringLiteral("</CPF>")
                   : QStringLiteral("<CNPJ>") + autor + QStringLiteral("</CNPJ>"))
            + QStringLiteral("<chNFe>") + chave + QStringLiteral("</chNFe><dhEvento>")
            + nfe::formatarDataHoraUTC(when)
            + QStringLiteral("</dhEvento><tpEvento>110111</tpEvento><nSeqEvento>")
            + QString::number(e.nSeqEvento) + QStringLiteral("</nSeqEvento><verEvento>")
            + nfe::escape(e.versaoEvento) + QStringLiteral("</verEvento><detEvento versao=\"")
            + nfe::escape(e.detEvento.versao) + QStringLiteral("\"><descEvento>")
            + nfe::escape(e.detEvento.descEvento) + QStringLiteral("</descEvento><nProt>") + nProt
            + QStringLiteral("</nProt><xJust>") + nfe::escape(just)
            + QStringLiteral("</xJust></detEvento></infEvento></evento>");
        const QByteArray signedDoc = m_owner->Assinar(xml.toUtf8(), "infEvento");
        item.XML = signedDoc.mid(int(qstrlen(nfe::kXmlDeclaration)));
        lote += item.XML;
    }
    lote += "</envEvento>";
    return QByteArray(nfe::kXmlDeclaration) + lote;
}
