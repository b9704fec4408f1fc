/*
 * Turns the XML of a note into a DocumentoNFe by walking the libxml2 tree group by group. For a
 * group, the texts of its leaf elements are collected by name into a CamposNFe, and preencher
 * moves those fields into the model's struct; repeated elements become list entries in document
 * order. Most groups are read from their direct children, while the ICMS, IPI, PIS and COFINS
 * groups are flattened first. lerDocumentoNFe finds the infNFe and the protocol, and lerInfNFe and
 * lerItem do the reading while the parsed document is still alive.
 */
#include "platform/nfe/LeitorXmlNFe.h"

#include "platform/nfe/CamposNFe.h"
#include "platform/nfe/NFeException.h"
#include "platform/nfe/NotaFiscal.h"
#include "platform/nfe/XmlDocument.h"

namespace nfe {
namespace {

bool ehElemento(xmlNodePtr n)
{
    return n && n->type == XML_ELEMENT_NODE;
}

// Tells a group from a field: an element holding just text, or nothing, counts as a field, and
// white space between tags does not make it a group.
bool temFilhoElemento(xmlNodePtr n)
{
    for (xmlNodePtr c = n->children; c; c = c->next)
        if (ehElemento(c))
            return true;
    return false;
}

// Looks at direct children alone. A null parent gives an empty list, so a loop over the children
// of an absent group simply does not run.
QList<xmlNodePtr> filhosChamados(xmlNodePtr pai, const char *nome)
{
    QList<xmlNodePtr> lista;
    if (!pai)
        return lista;
    for (xmlNodePtr c = pai->children; c; c = c->next)
        if (ehElemento(c) && xmlStrEqual(c->name, BAD_CAST nome))
            lista.append(c);
    return lista;
}

// The fields that are the element's own children.
CamposNFe filhos(xmlNodePtr el, const QString &origem)
{
    CamposNFe campos(origem);
    if (!el)
        return campos;
    // Groups are passed over and need a call of their own; of two fields with the same name the
    // first is kept.
    for (xmlNodePtr c = el->children; c; c = c->next)
        if (ehElemento(c) && !temFilhoElemento(c) && !campos.tem(reinterpret_cast<const char *>(c->name)))
            campos.definir(localName(c), text(c));
    return campos;
}

// Goes depth first with one CamposNFe for all levels, so the names of the groups between are lost:
// IPI/cEnq and IPI/IPITrib/CST end up side by side as cEnq and CST. When a name occurs twice, the
// one met first in the document stays.
void juntarFolhas(xmlNodePtr el, CamposNFe &campos)
{
    for (xmlNodePtr c = el->children; c; c = c->next) {
        if (!ehElemento(c))
            continue;
        if (temFilhoElemento(c))
            juntarFolhas(c, campos);
        else if (!campos.tem(reinterpret_cast<const char *>(c->name)))
            campos.definir(localName(c), text(c));
    }
}

// The fields anywhere below a tax group, whose situation (ICMS00, PISAliq,
// IPITrib...) is one element further down.
CamposNFe folhas(xmlNodePtr el, const QString &origem)
{
    CamposNFe campos(origem);
    if (el)
        juntarFolhas(el, campos);
    return campos;
}

// An absent group leaves `grupo` as it was constructed. The parent may itself be an absent
// optional group, so this relies on firstChild answering null for a null parent.
template <class G> void lerGrupo(G &grupo, xmlNodePtr pai, const char *nome, const QString &origem)
{
    if (xmlNodePtr el = firstChild(pai, nome))
        preencher(grupo, filhos(el, origem + nome));
}

void lerItem(GrupoDet &det, xmlNodePtr el)
{
    // nItem is an attribute, so it goes through a CamposNFe of its own to be converted as an
    // element would be. It is read first because the number becomes part of `origem`, which gives
    // names such as "det nItem=3/prod" to this item's groups.
    CamposNFe atributos(QStringLiteral("det"));
    atributos.definir(QStringLiteral("nItem"), attribute(el, "nItem"));
    atributos.ler("nItem", det.Prod.nItem);
    const QString origem = QStringLiteral("det nItem=") + QString::number(det.Prod.nItem) + u'/';

    xmlNodePtr prod = firstChild(el, "prod");
    preencher(det.Prod, filhos(prod, origem + QStringLiteral("prod")));
    for (xmlNodePtr di : filhosChamados(prod, "DI")) {
        // The reference stays valid through the inner loop, which grows d.adi and not the DI list.
        GrupoDI &d = det.Prod.DI.emplace_back();
        preencher(d, filhos(di, origem + QStringLiteral("DI")));
        for (xmlNodePtr adi : filhosChamados(di, "adi"))
            preencher(d.adi.emplace_back(), filhos(adi, origem + QStringLiteral("adi")));
    }
    lerGrupo(det.Prod.veicProd, prod, "veicProd", origem);
    for (xmlNodePtr med : filhosChamados(prod, "med"))
        preencher(det.Prod.med.emplace_back(), filhos(med, origem + QStringLiteral("med")));
    for (xmlNodePtr arma : filhosChamados(prod, "arma"))
        preencher(det.Prod.arma.emplace_back(), filhos(arma, origem + QStringLiteral("arma")));
    if (xmlNodePtr comb = firstChild(prod, "comb")) {
        // filhos passes over CIDE, which has elements of its own, hence the separate call for it.
        preencher(det.Prod.comb, filhos(comb, origem + QStringLiteral("comb")));
        lerGrupo(det.Prod.comb.CIDE, comb, "CIDE", origem);
    }

    xmlNodePtr imposto = firstChild(el, "imposto");
    GrupoImposto &i = det.Imposto;
    if (xmlNodePtr icms = firstChild(imposto, "ICMS"))
        preencher(i.ICMS, folhas(icms, origem + QStringLiteral("ICMS")));
    // ICMSUFDest stands beside ICMS and holds its fields directly, so no flattening is needed.
    lerGrupo(i.ICMSUFDest, imposto, "ICMSUFDest", origem);
    if (xmlNodePtr ipi = firstChild(imposto, "IPI"))
        preencher(i.IPI, folhas(ipi, origem + QStringLiteral("IPI")));
    lerGrupo(i.II, imposto, "II", origem);
    lerGrupo(i.ISSQN, imposto, "ISSQN", origem);
    if (xmlNodePtr pis = firstChild(imposto, "PIS"))
        preencher(i.PIS, folhas(pis, origem + QStringLiteral("PIS")));
    lerGrupo(i.PISST, imposto, "PISST", origem);
    if (xmlNodePtr cofins = firstChild(imposto, "COFINS"))
        preencher(i.COFINS, folhas(cofins, origem + QStringLiteral("COFINS")));
    lerGrupo(i.COFINSST, imposto, "COFINSST", origem);

    det.infAdProd = childText(el, "infAdProd");
}

void lerObservacoes(QList<GrupoObs> &lista, xmlNodePtr infAdic, const char *nome)
{
    for (xmlNodePtr obs : filhosChamados(infAdic, nome)) {
        // xCampo is an attribute and not a child element; adding it to the collected fields lets
        // preencher fill the whole entry in one pass.
        CamposNFe campos = filhos(obs, QLatin1StringView(nome));
        campos.definir(QStringLiteral("xCampo"), attribute(obs, "xCampo"));
        preencher(lista.emplace_back(), campos);
    }
}

DocumentoNFe lerInfNFe(xmlNodePtr infNFe, xmlNodePtr protNFe)
{
    DocumentoNFe d;
    d.infNFe.ID = attribute(infNFe, "Id");

    xmlNodePtr ide = firstChild(infNFe, "ide");
    preencher(d.Ide, filhos(ide, QStringLiteral("ide")));
    // Each NFref gets an entry, even one holding a kind of reference not read here, so the number
    // of references matches the document's.
    for (xmlNodePtr ref : filhosChamados(ide, "NFref")) {
        GrupoNFref &r = d.Ide.NFref.emplace_back();
        r.refNFe = childText(ref, "refNFe");
        lerGrupo(r.RefNF, ref, "refNF", QString());
        lerGrupo(r.RefECF, ref, "refECF", QString());
    }

    xmlNodePtr emitente = firstChild(infNFe, "emit");
    preencher(d.Emit, filhos(emitente, QStringLiteral("emit")));
    lerGrupo(d.Emit.EnderEmit, emitente, "enderEmit", QString());
    lerGrupo(d.Avulsa, infNFe, "avulsa", QString());
    xmlNodePtr dest = firstChild(infNFe, "dest");
    preencher(d.Dest, filhos(dest, QStringLiteral("dest")));
    lerGrupo(d.Dest.EnderDest, dest, "enderDest", QString());

    for (xmlNodePtr det : filhosChamados(infNFe, "det"))
        lerItem(d.Det.emplace_back(), det);

    xmlNodePtr total = firstChild(infNFe, "total");
    lerGrupo(d.Total.ICMSTot, total, "ICMSTot", QString());
    lerGrupo(d.Total.ISSQNtot, total, "ISSQNtot", QString());
    lerGrupo(d.Total.retTrib, total, "retTrib", QString());

    xmlNodePtr transp = firstChild(infNFe, "transp");
    preencher(d.Transp, filhos(transp, QStringLiteral("transp")));
    lerGrupo(d.Transp.Transporta, transp, "transporta", QString());
    lerGrupo(d.Transp.retTransp, transp, "retTransp", QString());
    lerGrupo(d.Transp.veicTransp, transp, "veicTransp", QString());
    for (xmlNodePtr reboque : filhosChamados(transp, "reboque"))
        preencher(d.Transp.Reboque.emplace_back(), filhos(reboque, QStringLiteral("reboque")));
    for (xmlNodePtr vol : filhosChamados(transp, "vol")) {
        GrupoVol &v = d.Transp.Vol.emplace_back();
        preencher(v, filhos(vol, QStringLiteral("vol")));
        for (xmlNodePtr lacre : filhosChamados(vol, "lacres"))
            preencher(v.Lacres.emplace_back(), filhos(lacre, QStringLiteral("lacres")));
    }

    xmlNodePtr cobr = firstChild(infNFe, "cobr");
    lerGrupo(d.Cobr.Fat, cobr, "fat", QString());
    for (xmlNodePtr dup : filhosChamados(cobr, "dup"))
        preencher(d.Cobr.Dup.emplace_back(), filhos(dup, QStringLiteral("dup")));

    xmlNodePtr infAdic = firstChild(infNFe, "infAdic");
    preencher(d.InfAdic, filhos(infAdic, QStringLiteral("infAdic")));
    lerObservacoes(d.InfAdic.obsCont, infAdic, "obsCont");
    lerObservacoes(d.InfAdic.obsFisco, infAdic, "obsFisco");
    for (xmlNodePtr proc : filhosChamados(infAdic, "procRef"))
        preencher(d.InfAdic.procRef.emplace_back(), filhos(proc, QStringLiteral("procRef")));

    lerGrupo(d.exporta, infNFe, "exporta", QString());
    lerGrupo(d.compra, infNFe, "compra", QString());

    // protNFe is null for a bare NFe; procNFe then keeps its default values.
    lerGrupo(d.procNFe, protNFe, "infProt", QString());
    return d;
}

} // namespace

DocumentoNFe lerDocumentoNFe(const QByteArray &xml)
{
    // The node pointers used below belong to `doc`, which must live until lerInfNFe has copied
    // their texts into the model.
    const XmlDocument doc = XmlDocument::parse(xml);
    xmlNodePtr raiz = doc.root();
    const QString nomeRaiz = localName(raiz);
    // Any other root leaves `nfe` null, no infNFe is found and the error names that root. An
    // nfeProc without an NFe inside ends the same way.
    xmlNodePtr nfe = nomeRaiz == u"NFe" ? raiz : nomeRaiz == u"nfeProc" ? firstChild(raiz, "NFe") : nullptr;
    xmlNodePtr infNFe = firstChild(nfe, "infNFe");
    if (!infNFe)
        throw EACBrNFeException(
            QStringLiteral("O arquivo não é uma NF-e/NFC-e nem um nfeProc (elemento raiz: ") + nomeRaiz
            + u')');
    return lerInfNFe(infNFe, nomeRaiz == u"nfeProc" ? firstChild(raiz, "protNFe") : nullptr);
}

DocumentoNFe lerDocumentoNFe(const NotaFiscal &nota)
{
    return lerDocumentoNFe(nota.XMLOriginal());
}

} // namespace nfe
