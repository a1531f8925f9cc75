/*
 * Turns the XML of a note into DANFE preview pages, each saved as a PDF and handed to a viewer.
 * gerarDanfeXml repeats gerarPagina until the items run out; each round parses the XML again,
 * fills a new form, and takes its rows from preencherItemDanfe. The position between pages lives
 * in three counters of ContextoDanfe: next item, current page and total pages. They must be at
 * their starting values when a note begins, so they are reset after success, after failure and
 * before a sale's preview. Missing mandatory data is raised as an exception and ends as one
 * message to the user.
 */
#include "printing/DanfeXml.h"

#include "core/Configuracoes.h"
#include "core/Funcoes.h"
#include "core/NumeroXml.h"
#include "core/TelefoneImpresso.h"
#include "fiscal/PdfDaNota.h"
#include "platform/Excecao.h"
#include "platform/db/Query.h"
#include "platform/fs/Pastas.h"
#include "platform/money/TextoDecimal.h"
#include "platform/nfe/EnvioNFCe.h"
#include "platform/report/Desenho.h"
#include "platform/report/Saida.h"
#include "platform/ui/Mensagem.h"
#include "printing/Danfe.h"

#include <QDir>
#include <QFile>

#include <pugixml.hpp>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Taken from the form so that paging and the drawn grid cannot disagree; it decides both the total
// of pages and whether another one follows.
constexpr int ITENS_POR_PAGINA = TFormDanfe::LINHAS_ITENS;

// Elements by their local names: the note's namespace may be bound to a
// prefix on every element ("ns2:NFe", "ns2:infNFe") or only on some of them
// (a protocol kept as the authoriser wrote it, "ns2:protNFe"); read by the
// full name, a prefixed note could not be drawn.
pugi::xml_node filho(const pugi::xml_node& pai, const char* nome) { return nfe::filhoXml(pai, nome); }
// Compares what follows the first colon, so "ns2:det" and "det" both match "det". Text and comment
// nodes are rejected by their type.
bool chamado(const pugi::xml_node& no, const char* nome) {
    const char* doisPontos = std::strchr(no.name(), ':');
    return no.type() == pugi::node_element && std::strcmp(doisPontos ? doisPontos + 1 : no.name(), nome) == 0;
}
// The next sibling of the same local name.
pugi::xml_node proximo(const pugi::xml_node& no, const char* nome) {
    for (pugi::xml_node n = no.next_sibling(); n; n = n.next_sibling())
        if (chamado(n, nome)) return n;
    // A null node: it ends the callers' loops, and in pugixml reading a child or a value from it
    // gives null or empty again, which lets lookups be chained without a test at every step.
    return {};
}
// The first element child, whatever its name (the ICMS group of an item).
pugi::xml_node primeiroElemento(const pugi::xml_node& pai) {
    // Skips white space, text and comments that may stand before the element.
    for (pugi::xml_node n = pai.first_child(); n; n = n.next_sibling())
        if (n.type() == pugi::node_element) return n;
    return {};
}

// An absent element and an empty one both give an empty string; callers that must tell them apart
// use exigir.
QString texto(const pugi::xml_node& no, const char* nome) { return QString::fromUtf8(filho(no, nome).child_value()); }

// For the groups without which the page makes no sense: ide, emit, dest, total and transp.
// Optional groups go through filho and simply leave their labels blank.
pugi::xml_node exigir(const pugi::xml_node& no, const char* nome) {
    const pugi::xml_node n = filho(no, nome);
    if (!n)
        throw Excecao(QStringLiteral("O XML da nota não tem o elemento <%1> em <%2>.")
                          .arg(QString::fromLatin1(nome), QString::fromUtf8(no.name())));
    return n;
}

// The document of one page, from the text (already Unicode: its bytes go to
// the reader as UTF-8, whatever the declaration says) or from the file.
void carregar(pugi::xml_document& doc, const QString& arquivoXml, const QString& textoXml) {
    // The text wins when both sources are given; the file is opened only if the text is empty.
    pugi::xml_parse_result r;
    if (!textoXml.isEmpty()) {
        const QByteArray bytes = textoXml.toUtf8();
        // load_buffer makes its own copy, so the local byte array may end with this block while
        // the document lives on.
        r = doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()), pugi::parse_default, pugi::encoding_utf8);
    } else {
        if (arquivoXml.isEmpty()) throw Excecao(QStringLiteral("Não há XML da nota para pré-visualizar."));
        r = doc.load_file(QFile::encodeName(arquivoXml).constData());
    }
    // Covers both sources: an unreadable file and malformed XML arrive here with their description
    // and offset.
    if (!r)
        throw Excecao(QStringLiteral("O XML da nota não pôde ser lido: %1 (posição %2).")
                          .arg(QString::fromUtf8(r.description()))
                          .arg(r.offset));
}

// infNFe under the root NFe, or under NFe of an authorised note (nfeProc).
pugi::xml_node acharInfNFe(const pugi::xml_document& doc) {
    // The root may be NFe itself, with infNFe directly below, or a wrapper with NFe one level
    // down. Any other shape is refused.
    const pugi::xml_node raiz = doc.document_element();
    pugi::xml_node inf = filho(raiz, "infNFe");
    if (!inf) inf = filho(filho(raiz, "NFe"), "infNFe");
    if (!inf) throw Excecao(QStringLiteral("O XML não é de uma NF-e: o elemento <infNFe> não foi encontrado."));
    return inf;
}

// Only an empty value is replaced; a zero written in the XML keeps its own decimals.
QString ouZero(const QString& valor, const char* zero) { return valor.isEmpty() ? QString::fromLatin1(zero) : valor; }

// Blanks around the number are accepted, but an empty field is an error, so a missing element
// cannot pass as 0.
int inteiro(const QString& valor, const QString& campo) {
    bool ok = false;
    const int n = valor.trimmed().toInt(&ok);
    if (!ok) throw Excecao(QStringLiteral("O campo %1 do XML da nota não é um número: \"%2\".").arg(campo, valor));
    return n;
}

// A quantity or price of the item at `casas` decimals, rounded on the digits
// the XML writes (halves away from zero), never through a double: 1.005 at
// two decimals is 1,01.
QString comCasas(int casas, const pugi::xml_node& pai, const char* nome) {
    const QString campo = QString::fromLatin1(nome);
    const QString valor = texto(pai, nome);
    // Empty, "nan", "1e308" or a negative quantity never reach the page.
    if (valor.trimmed().isEmpty()) throw Excecao(QStringLiteral("O campo %1 do item não é um número: \"\".").arg(campo));
    // The rounding receives a point as decimal mark, hence the exchange of the comma.
    const QString lido = decimalDoXml(valor, campo).replace(QLatin1Char(','), QLatin1Char('.'));
    const std::optional<QString> t = decimal::arredondarTexto(lido, casas);
    // An empty result from the rounding means the digits could not be used; it becomes an
    // exception and so stops the whole note, not just this cell.
    if (!t) throw ErroNumeroXml(QStringLiteral("O campo %1 do XML da nota não tem um número válido: \"%2\".").arg(campo, lido));
    return *t;
}

// A value shown as read: checked first.
QString valorDoXml(const pugi::xml_node& pai, const char* nome) {
    return decimalDoXml(texto(pai, nome), QString::fromLatin1(nome));
}

// An unlisted code, such as 5, gives an empty text, and gerarPagina then leaves the label as the
// form created it.
QString textoFrete(int modFrete) {
    switch (modFrete) {
    case 0: return QStringLiteral("0 - Emitente");
    case 1: return QStringLiteral("1 - Destinatário");
    case 2: return QStringLiteral("2 - Terceiros");
    case 3: return QStringLiteral("3 - Próprio Remetente");
    case 4: return QStringLiteral("4 - Próprio Destinatário");
    case 9: return QStringLiteral("9 - Sem Ocorrência de Transporte");
    default: return {};
    }
}

// The items of the note: the det elements in a row whose product code is
// filled.
int contarItens(const pugi::xml_node& infNFe) {
    int n = 0;
    for (pugi::xml_node det = filho(infNFe, "det"); det; det = proximo(det, "det")) {
        // Counting stops at the first item without a code, even if others follow: codes A, empty,
        // B count as 1.
        if (texto(filho(det, "prod"), "cProd").isEmpty()) break;
        ++n;
    }
    return n;
}

// The product data the XML does not carry, for an item the sale does not hold.
void lerProduto(db::Conexao& conexao, const QString& cProd, const QString& infAdProd, bool hospitalar, TItemNF& item) {
    static const QString select = QStringLiteral(
        "select P.cdCodigoDic, P.cdAnvisa, P.cdSimpro, P.dsReferencia, P.cdFabricante from Produto P {NOLOCK} where ");
    db::Query q(conexao);
    auto porCodigo = [&](const QString& codigo) {
        // A product number fits the integer column; any other code (a bar
        // code of more than ten digits, a code with letters) is a bar code.
        bool ok = false;
        const qlonglong n = codigo.toLongLong(&ok);
        // All conditions are needed before the cast to int below. "2147483648" has ten digits but
        // exceeds INT_MAX, a 13-digit bar code is too long, and "+12" converts yet is not made of
        // digits alone; each of these is searched as a bar code.
        const bool numero = ok && codigo.size() <= 10 && n >= 0 && n <= INT_MAX && codigo == retornarSomenteNumeros(codigo);
        if (numero) {
            q.setSQL(select + QStringLiteral("P.cdProduto = :cdProduto"));
            q.param(QStringLiteral("cdProduto"), static_cast<int>(n));
        } else {
            q.setSQL(select + QStringLiteral("P.cdFabricante = :cdProduto"));
            q.param(QStringLiteral("cdProduto"), codigo);
        }
        q.open();
    };
    // The searches go from the most to the least direct: the code itself, then for the hospital
    // activity the ANVISA code, then what follows the first four characters of infAdProd. Each new
    // one runs only if the one before found nothing.
    porCodigo(cProd);
    if (hospitalar && q.eof()) {
        q.close();
        q.setSQL(select + QStringLiteral("P.cdAnvisa = :cdProduto"));
        q.param(QStringLiteral("cdProduto"), cProd);
        q.open();
        // More than four characters guarantees that something is left after the cut: "Ref.123"
        // searches for "123".
        if (q.eof() && infAdProd.size() > 4) {
            q.close();
            porCodigo(infAdProd.mid(4));
        }
    }
    // No product is not an error; the item keeps the values it was created with.
    if (q.eof()) return;
    item._codigoBarras = q.campo(QStringLiteral("cdFabricante")).asString();
    item._codigoANVISA = q.campo(QStringLiteral("cdAnvisa")).asString();
    item._codigoSIMPRO = q.campo(QStringLiteral("cdSimpro")).asString();
    item._referenciaFabrica = q.campo(QStringLiteral("dsReferencia")).asString();
    item._referenciaInterna = q.campo(QStringLiteral("cdCodigoDic")).asString();
}

// The sale's item of the row: the sale numbers its items as they went in,
// so an item of the note the sale does not hold (not taken, or deleted)
// moves the next ones up. The item of the row's number only when it is the
// row's product (its code, bar code or ANVISA code is cProd); otherwise the
// sale's item of that product; null when the sale has none.
TItemNF* itemDaVendaDoProduto(const TLista<TItemNF>* itens, int numero, const QString& cProd) {
    const QString codigo = cProd.trimmed();
    // An empty code would match any sale item whose bar code or ANVISA code is empty too, so it
    // must not reach the comparison.
    if (!itens || codigo.isEmpty()) return nullptr;
    const auto doProduto = [&codigo](const TItemNF* i) {
        return i->_codigo.trimmed() == codigo || i->_codigoBarras.trimmed() == codigo ||
               i->_codigoANVISA.trimmed() == codigo;
    };
    // The item of the same number is tried first, so a product sold on two lines keeps the data of
    // its own line. The pointer returned still belongs to the list and must not be deleted.
    if (TItemNF* i = TItemNF::retonrarItemNF(numero, itens); i && doProduto(i)) return i;
    for (TItemNF* i : *itens)
        if (doProduto(i)) return i;
    return nullptr;
}

void adicionarLinhaMemo(TFormDanfe& pagina, const QString& linha) {
    // The list belongs to the page, so each page starts afresh. The whole text is joined again on
    // every call, and an empty line is kept as a blank line.
    pagina.linhasMemo1.append(linha);
    pagina.definirTexto(QStringLiteral("RLMemo1"), pagina.linhasMemo1.join(QLatin1Char('\n')));
}

// What tells the note apart from another of its number, for its pages'
// files: its access key; without one (a note not yet issued), the issuer's
// CNPJ or CPF, the model and the series.
QString identidadeDaNota(const pugi::xml_node& inf) {
    const QString id = QString::fromUtf8(inf.attribute("Id").value()).trimmed();
    const QString chave = id.startsWith(QLatin1String("NFe")) ? id.mid(3) : QString();
    // The Id counts as a key only with 44 digits after "NFe"; anything else falls through to the
    // composed identity.
    if (chave.size() == 44 && retornarSomenteNumeros(chave) == chave) return chave;
    const pugi::xml_node emit = filho(inf, "emit");
    // An issuer normally has one of the two documents, so joining both texts yields whichever is
    // present. Model 55 and series 1 then end the identity with "-55-1".
    const QString documento = retornarSomenteNumeros(texto(emit, "CNPJ") + texto(emit, "CPF"));
    const pugi::xml_node ide = filho(inf, "ide");
    return documento + QLatin1Char('-') + retornarSomenteNumeros(texto(ide, "mod")) + QLatin1Char('-') +
           retornarSomenteNumeros(texto(ide, "serie"));
}

// One page; true when another page follows.
bool gerarPagina(ContextoDanfe& ctx, int codigoPasta, const QString& arquivoXml, const QString& textoXml) {
    const TConfiguracoesPrincipal& pr = *ctx.principal;
    pugi::xml_document doc;
    // Parsed anew for every page; what carries over from one page to the next is only what ctx
    // holds.
    carregar(doc, arquivoXml, textoXml);
    TFormDanfe f(pr.vLogoMarca, pr.vLogoFormato, ctx.especificacao, ctx.pastaLogo);
    const pugi::xml_node inf = acharInfNFe(doc);
    f.mostrar(QStringLiteral("rlblPrevisualizao"));

    const pugi::xml_node ide = exigir(inf, "ide");
    const QString serie = texto(ide, "serie");
    f.definirTexto(QStringLiteral("RLLabel74"), QStringLiteral("SÉRIE: ") + serie);
    f.definirTexto(QStringLiteral("RLLabel65"), QStringLiteral("SÉRIE: ") + serie);
    // Padded with zeros to seven digits, 123 becoming "N° 0000123"; a longer number is not cut.
    // The PDF's name is later taken from this label.
    const QString numero =
        QStringLiteral("N° ") + QStringLiteral("%1").arg(numeroDaNotaDoXml(texto(ide, "nNF")), 7, 10, QLatin1Char('0'));
    f.definirTexto(QStringLiteral("QRLBLNFE"), numero);
    f.definirTexto(QStringLiteral("QRLNFE2"), numero);
    f.definirTexto(QStringLiteral("QrlNatureza"), texto(ide, "natOp"));
    const QString tpNF = texto(ide, "tpNF");
    // The page's printed key uses 2 for entry where the XML has 0; other values pass unchanged.
    f.definirTexto(QStringLiteral("QrlTipoNota"), tpNF == QLatin1String("0") ? QStringLiteral("2") : tpNF);
    f.definirTexto(QStringLiteral("QrlEmissao"), converterDataXml(texto(ide, "dhEmi")));
    const QString saida = texto(ide, "dhSaiEnt");
    // The element is optional; without it both date and time stay blank.
    if (!saida.isEmpty()) {
        f.definirTexto(QStringLiteral("QrlDtSaida"), converterDataXml(saida));
        // Skips the ten characters of the date and the T, then keeps eight: from "T14:30:00-03:00"
        // the page shows "14:30:00". The offset is left out.
        f.definirTexto(QStringLiteral("QrlHoraSaida"), saida.mid(11, 8));
    }
    // The form is created with the contingency controls visible, so every other environment has to
    // hide them.
    if (ctx.ambienteNFe != 4)
        for (const char* nome : {"RLDraw33", "RLLabel38", "RLLabel84", "RLDraw79", "RLLabel39", "QrlContingencia", "RLBarcode2"})
            f.mostrar(QString::fromLatin1(nome), false);

    const pugi::xml_node emit = exigir(inf, "emit");
    const QString xNome = texto(emit, "xNome");
    f.definirTexto(QStringLiteral("QrlReceboProduto"), QStringLiteral("RECEBEMOS DE ") + RetiraAcento(xNome) +
                                                           QStringLiteral(" OS PRODUTOS/SERVIÇOS CONSTANTES DA NOTA FISCAL INDICADA AO LADO"));
    f.definirTexto(QStringLiteral("QrlCNPJ"), texto(emit, "CNPJ"));
    f.definirTexto(QStringLiteral("QrlIE"), texto(emit, "IE"));
    f.definirTexto(QStringLiteral("QrlIEST"), texto(emit, "IEST"));
    // When the logo already carries the issuer's data, the four lines beside it stay blank.
    // Otherwise the name and phone come from the XML, but the address, city and e-mail come from
    // the configuration.
    if (!ctx.emitenteSoLogo) {
        const QString sep = QStringLiteral(" , ");
        f.definirTexto(QStringLiteral("QrlbEMpresa"), xNome);
        f.definirTexto(QStringLiteral("QrlbEndereco"), RetiraAcento(pr.enderecoEmitente) + sep +
                                                           RetiraAcento(pr.numeroLogradouroEmitente) + sep +
                                                           RetiraAcento(pr.cepEmitente) + sep);
        f.definirTexto(QStringLiteral("QrlbBairro"),
                       RetiraAcento(pr.bairroEmitente) + sep + pr.cidadeEmitente + QLatin1Char(' ') + pr.vEstado);
        const QString fone = texto(filho(emit, "enderEmit"), "fone");
        const QString foneFormatado = telefoneImpresso(fone);
        f.definirTexto(QStringLiteral("QrlbTelefone"), (foneFormatado.isEmpty() ? QString() : QStringLiteral("Tel ") + foneFormatado) +
                                                           QStringLiteral(", ") + pr.emailEmitente);
    }

    const pugi::xml_node dest = exigir(inf, "dest");
    const pugi::xml_node ender = filho(dest, "enderDest");
    const QString cnpj = texto(dest, "CNPJ"), cpf = texto(dest, "CPF");
    // CNPJ goes first, then CPF. With neither, the form's starting text is left in place.
    if (!cnpj.isEmpty()) f.definirTexto(QStringLiteral("QrlCGC"), cnpj);
    else if (!cpf.isEmpty()) f.definirTexto(QStringLiteral("QrlCGC"), cpf);
    f.definirTexto(QStringLiteral("QrlDestRemt"), texto(dest, "xNome"));
    f.definirTexto(QStringLiteral("QRLInscricao"), texto(dest, "IE"));
    f.definirTexto(QStringLiteral("QrlEndereco"), texto(ender, "xLgr") + QStringLiteral(", ") + texto(ender, "nro"));
    f.definirTexto(QStringLiteral("QrlBairro"), texto(ender, "xBairro"));
    f.definirTexto(QStringLiteral("QRLCidade"), texto(ender, "xMun"));
    f.definirTexto(QStringLiteral("QRLUf"), texto(ender, "UF"));
    f.definirTexto(QStringLiteral("QRLCep"), texto(ender, "CEP"));
    f.definirTexto(QStringLiteral("QRLfONE"), telefoneImpresso(texto(ender, "fone")));

    // Counted over the whole note, not this page, because the total of pages and the decision to
    // continue both rest on it.
    const int itens = contarItens(inf);
    // Runs for all fifteen rows even when the items end sooner; each call advances
    // ctx.proximoItemDanfe, so page 2 starts at item 16.
    for (int linha = 1; linha <= ITENS_POR_PAGINA; ++linha) preencherItemDanfe(ctx, f, linha, inf);
    // With no code in the first row there is nothing to draw: the page is neither saved nor shown,
    // and the loop in gerarDanfeXml ends.
    if (f.texto(TFormDanfe::nomeCelula(1, 1)).trimmed().isEmpty()) return false;

    // The cell joins the origin digit and the tax code. "0102" has four characters and is a CSOSN,
    // "000" has three and is a CST. Row 1 decides the caption for the entire page, so the rows
    // must be filled before this.
    f.definirTexto(QStringLiteral("RLLabel58"),
                   f.texto(TFormDanfe::nomeCelula(1, 4)).size() > 3 ? QStringLiteral("CSOSN") : QStringLiteral("CST"));
    const pugi::xml_node tot = filho(exigir(inf, "total"), "ICMSTot");
    const struct {
        const char* rotulo;
        const char* campo;
    } totais[] = {{"QrlBCICMS", "vBC"}, {"QrlvICMS", "vICMS"}, {"QrlBCICMSST", "vBCST"}, {"QrlvICMSST", "vST"},
                  {"QrlvProd", "vProd"}, {"QrlvFrete", "vFrete"}, {"QrlSeguro", "vSeg"},  {"QrlDesc", "vDesc"},
                  {"QrlIPI", "vIPI"},   {"QrlOutrasDesp", "vOutro"}, {"QrlTotal", "vNF"}};
    for (const auto& t : totais) f.definirTexto(QString::fromLatin1(t.rotulo), ouZero(valorDoXml(tot, t.campo), "0.00"));
    // Reads back three labels, so the issue date, the recipient and the totals must already be
    // written.
    f.definirTexto(QStringLiteral("rlInfo"), QStringLiteral("EMISSÃO: ") + f.texto(QStringLiteral("QrlEmissao")) +
                                                 QStringLiteral(" DEST/REME: ") + f.texto(QStringLiteral("QrlDestRemt")) +
                                                 QStringLiteral(" VALOR TOTAL: ") + f.texto(QStringLiteral("QrlTotal")));

    int posicao = 1;
    // The form has room for six instalments; from the seventh on they are not printed.
    for (pugi::xml_node dup = filho(filho(inf, "cobr"), "dup"); dup && posicao <= 6; dup = proximo(dup, "dup"), ++posicao) {
        f.definirTexto(QStringLiteral("QRLN_Fatura%1").arg(posicao), texto(dup, "nDup"));
        f.definirTexto(QStringLiteral("QRLVenc_%1").arg(posicao), converterDataXml(texto(dup, "dVenc")));
        f.definirTexto(QStringLiteral("QRLValor_%1").arg(posicao), valorDoXml(dup, "vDup"));
    }

    const pugi::xml_node transp = exigir(inf, "transp");
    // A missing or non-numeric modFrete raises an exception, while a number without a description
    // only leaves the label alone.
    const QString frete = textoFrete(inteiro(texto(transp, "modFrete"), QStringLiteral("modFrete")));
    if (!frete.isEmpty()) f.definirTexto(QStringLiteral("QrlFrete"), frete);
    const pugi::xml_node transporta = filho(transp, "transporta");
    const QString cnpjTransp = texto(transporta, "CNPJ");
    f.definirTexto(QStringLiteral("QrlCNPJTransp"), cnpjTransp.isEmpty() ? texto(transporta, "CPF") : cnpjTransp);
    f.definirTexto(QStringLiteral("QrlTransp"), texto(transporta, "xNome"));
    f.definirTexto(QStringLiteral("QrlIETransp"), texto(transporta, "IE"));
    f.definirTexto(QStringLiteral("QrlEnderecoTransp"), texto(transporta, "xEnder"));
    f.definirTexto(QStringLiteral("QrlMunicipio"), texto(transporta, "xMun"));
    f.definirTexto(QStringLiteral("QrlUFTransp"), texto(transporta, "UF"));
    const pugi::xml_node veiculo = filho(transp, "veicTransp");
    f.definirTexto(QStringLiteral("QrlPlaca"), texto(veiculo, "placa"));
    f.definirTexto(QStringLiteral("QrlUFPlaca"), texto(veiculo, "UF"));
    f.definirTexto(QStringLiteral("QrlcdRNTC"), texto(veiculo, "RNTC"));
    const pugi::xml_node vol = filho(transp, "vol");
    f.definirTexto(QStringLiteral("QrlEspecie"), texto(vol, "esp"));
    f.definirTexto(QStringLiteral("QrlMarca"), texto(vol, "marca"));
    f.definirTexto(QStringLiteral("QrlNumeracao"), texto(vol, "nVol"));
    f.definirTexto(QStringLiteral("QrlPesoLiquido"), ouZero(valorDoXml(vol, "pesoL"), "0.00"));
    f.definirTexto(QStringLiteral("QrlPesoBruto"), ouZero(valorDoXml(vol, "pesoB"), "0.00"));
    f.definirTexto(QStringLiteral("QrlQuantidade"), ouZero(valorDoXml(vol, "qVol"), "0.00"));

    if (const pugi::xml_node adic = filho(inf, "infAdic")) {
        // Three asterisks in the note's text stand for a line break on the page.
        f.definirTexto(QStringLiteral("RLMemo2"), texto(adic, "infCpl").replace(QStringLiteral("***"), QStringLiteral("\n")));
        f.mostrar(QStringLiteral("RLMemo2"));
    }

    // Zero marks a note whose pages were not counted yet, so this runs on its first page only. 31
    // items give 31 / 15 = 2.07, rounded up to 3 pages.
    if (ctx.totalPaginasDanfe == 0) {
        ctx.paginaDanfe = 0;
        ctx.totalPaginasDanfe = std::max(1.0, std::ceil(itens / double(ITENS_POR_PAGINA)));
    }
    // Advanced before the file is written, because the number goes into the footer and the file
    // name: note 123, page 1 of 2, is "0000123-1-2".
    ++ctx.paginaDanfe;
    const int total = static_cast<int>(ctx.totalPaginasDanfe);
    f.definirTexto(QStringLiteral("rlPagina"), QStringLiteral("Folha: %1 de %2").arg(ctx.paginaDanfe).arg(total));

    // One folder per codigoPasta; 0 is used when the recipient's code is not a number.
    const QString pasta = pastaInstalacao() + QStringLiteral("/Nota Fiscal Eletrônica/Reimpressão/") + QString::number(codigoPasta);
    if (!QDir().mkpath(pasta)) throw Excecao(QStringLiteral("Não foi possível criar a pasta %1.").arg(pasta));
    // Two notes of one number (another series, model or issuer) are two
    // files: the page's own is named by the note's key as well; the number's
    // name, read outside, is a copy of the page drawn last.
    const QString base =
        retornarSomenteNumeros(f.texto(QStringLiteral("QRLNFE2"))) + QStringLiteral("-%1-%2").arg(ctx.paginaDanfe).arg(total);
    // Laid out after the last text is set; the PDF and the viewer then receive this same document.
    const rel::Documento documento = f.gerar();
    const QString arquivo = arquivarPdfComCopia(pasta, base, identidadeDaNota(inf),
                                                [&documento](const QString& a) { return rel::salvarPdf(documento, a); });
    // An empty path means the page could not be stored, and it is then not shown either.
    if (arquivo.isEmpty())
        throw Excecao(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(QDir(pasta).filePath(base + QStringLiteral(".pdf"))));

    // The default viewer, used when ctx brings none; being local, it lasts only for this call.
    VisualizacaoDanfeNaTela naTela;
    (ctx.visualizacao ? *ctx.visualizacao : static_cast<VisualizacaoDanfe&>(naTela)).visualizar(documento, arquivo);
    // Compares the rows used so far with the items: for 30 items, page 1 gives 15 < 30 and
    // continues, page 2 gives 30 < 30 and stops, so no blank page follows.
    return ITENS_POR_PAGINA * ctx.paginaDanfe < itens;
}

// Items count from 1, pages from 0 because gerarPagina increments before printing, and a total of
// 0 asks for a new count.
void zerarContadores(ContextoDanfe& ctx) {
    ctx.proximoItemDanfe = 1;
    ctx.paginaDanfe = 0;
    ctx.totalPaginasDanfe = 0;
}

}  // namespace

// The saved file's path is ignored here; the screen works from the document in memory.
void VisualizacaoDanfeNaTela::visualizar(const rel::Documento& pagina, const QString&) {
    rel::saidaRelatorio().visualizar(pagina);
}

// Callers get no exception from a failing page: it is shown as a message and the call returns
// normally. Pages finished before the failure remain saved and shown.
void gerarDanfeXml(ContextoDanfe& ctx, int codigoPasta, const QString& arquivoXml, const QString& textoXml) {
    try {
        while (gerarPagina(ctx, codigoPasta, arquivoXml, textoXml)) {
        }
    } catch (const std::exception& e) {
        // Without this, the next note would begin at the item and page where this one failed.
        zerarContadores(ctx);
        ui::mostrar({mensagemDe(e), ctx.principal->nomeDoAplicativo, ui::Icone::Nenhum, ui::Botoes::Ok, ui::Resposta::Ok});
        return;
    }
    zerarContadores(ctx);
}

// Fills one row with the note's next item and moves the counter in ctx, so calls must follow row
// order on a form created for this page.
void preencherItemDanfe(ContextoDanfe& ctx, TFormDanfe& f, int linha, const pugi::xml_node& infNFe) {
    const TConfiguracoesPrincipal& pr = *ctx.principal;
    const int numero = ctx.proximoItemDanfe++;
    pugi::xml_node det = filho(infNFe, "det");
    // Walks from the first det each time, since only the number is kept between calls and every
    // page has its own document.
    for (int n = 1; det && n < numero; ++n) det = proximo(det, "det");
    // Past the last item the row stays blank, though its number has been consumed.
    if (!det) return;
    auto celula = [&](int coluna) -> rel::Controle& { return f.controle(TFormDanfe::nomeCelula(linha, coluna)); };
    auto escrever = [&](int coluna, const QString& t) { celula(coluna).texto = t; };

    const pugi::xml_node prod = filho(det, "prod");
    const pugi::xml_node med = filho(prod, "med");
    const QString cProd = texto(prod, "cProd");
    rel::Controle& codigo = celula(1);
    codigo.texto = cProd;
    // Codes of eight characters or more get a smaller font to fit the narrow column.
    codigo.fonte.pontos = cProd.size() > 7 ? 5 : 6;
    // Relative to the present position, so filling the same row twice would shift the code twice.
    codigo.ret.translate(5, 0);
    if (cProd.isEmpty()) return;

    const QString infAdProd = texto(det, "infAdProd");
    const bool hospitalar = pr.tipoAtividade == QLatin1String("H");
    TItemNF* item = itemDaVendaDoProduto(ctx.itensDaVenda, numero, cProd);
    // Owns the substitute item until the function ends; item points either into the sale's list or
    // to this one, and only this one is released here.
    std::unique_ptr<TItemNF> doBanco;
    if (!item) {
        doBanco = TItemNF::Novo();
        item = doBanco.get();
        // Without a connection the item remains as created, and the row still prints what the XML
        // holds.
        if (ctx.conexao) lerProduto(*ctx.conexao, cProd, infAdProd, hospitalar, *item);
    }
    if (pr.tipoCampoDanf == QLatin1String("B")) escrever(15, item->_codigoBarras);
    else if (pr.tipoCampoDanf == QLatin1String("I")) escrever(15, item->_referenciaInterna);
    else escrever(15, item->_referenciaFabrica);

    const QString xProd = texto(prod, "xProd");
    const QString nLote = texto(med, "nLote");
    // A short description without a lot needs no second line, so it is enlarged and lowered by 3
    // px to the same top as the other cells of the row.
    if (nLote.isEmpty() && xProd.size() <= 42) {
        celula(2).fonte.pontos = 7;
        celula(2).ret.translate(0, 3);
    }
    // The first 39 characters go above and up to 100 more below: a name of 50 splits into 39 and
    // 11.
    if (pr.danfeDuasLinhas && xProd.size() > 39) {
        escrever(2, xProd.left(39));
        escrever(16, xProd.mid(39, 100));
    } else {
        escrever(2, xProd);
    }
    escrever(3, texto(prod, "NCM"));
    // Runs after the description was split, so for a product with a lot the second line carries
    // the lot and expiry.
    if (!nLote.isEmpty()) {
        const QString validade = converterDataXml(texto(med, "dVal"));
        if (!item->_codigoANVISA.isEmpty()) {
            // The cell has a fixed size by default; this line is the longest written to it, so
            // adjusting is turned on.
            celula(16).ajustar = true;
            escrever(16, QStringLiteral("ANV:") + item->_codigoANVISA + QStringLiteral(" LT:") + nLote +
                             QStringLiteral(" SIMPRO:") + item->_codigoSIMPRO + QStringLiteral(" VAL:") + validade);
        } else {
            escrever(16, QStringLiteral("LT:") + nLote + QStringLiteral(" VAL:") + validade);
        }
    }
    const pugi::xml_node imposto = filho(det, "imposto");
    // The group's name varies with the tax regime, so the first element under ICMS is taken
    // whatever it is called.
    const pugi::xml_node icms = primeiroElemento(filho(imposto, "ICMS"));
    escrever(5, texto(prod, "CFOP"));
    escrever(6, texto(prod, "uCom"));
    escrever(7, comCasas(pr.vCasasQtd, prod, "qCom"));
    escrever(8, comCasas(pr.vCasasPreco, prod, "vUnCom"));
    const QString csosn = texto(icms, "CSOSN");
    // Origin followed by the CSOSN if there is one, else by the CST. gerarPagina relies on the
    // resulting length to choose the column's caption.
    escrever(4, texto(icms, "orig") + (csosn.isEmpty() ? texto(icms, "CST") : csosn));
    escrever(9, valorDoXml(prod, "vProd"));
    // An item without IPITrib gives a null node here, so its rate and value fall back to zero.
    const pugi::xml_node ipi = filho(filho(imposto, "IPI"), "IPITrib");
    escrever(10, ouZero(valorDoXml(icms, "vBC"), "0,00"));
    escrever(11, ouZero(valorDoXml(icms, "vICMS"), "0,00"));
    escrever(13, ouZero(valorDoXml(icms, "pICMS"), "0,00"));
    escrever(14, ouZero(valorDoXml(ipi, "pIPI"), "0,00"));
    escrever(12, ouZero(valorDoXml(ipi, "vIPI"), "0,00"));

    if (!hospitalar) {
        // A text starting with "Ref." replaces the reference written above, using at most 99
        // characters after the prefix.
        if (infAdProd.startsWith(QLatin1String("Ref."))) {
            escrever(15, infAdProd.mid(4, 99));
        } else if (!infAdProd.startsWith(QLatin1Char('#'))) {
            // Position of the fifth character from the end, or 0 for shorter texts. "abc#1234" has
            // 8 characters, so position 3 is the # and the text is kept out of the memo.
            const qsizetype marca = infAdProd.size() < 5 ? 0 : infAdProd.size() - 5;
            // The test for empty must come first, since position 0 does not exist in an empty
            // text.
            const bool temMarca = !infAdProd.isEmpty() && infAdProd.at(marca) == QLatin1Char('#');
            if (!temMarca) {
                QString linhaMemo = infAdProd;
                // Works on a copy because replace changes the string in place; each | starts a new
                // line. Items without additional text add an empty line too.
                adicionarLinhaMemo(f, linhaMemo.replace(QLatin1Char('|'), QLatin1Char('\n')));
                // Blank lines alone do not open the grid; the layout changes once some item of the
                // page brings real text.
                if (!f.texto(QStringLiteral("RLMemo1")).trimmed().isEmpty()) {
                    f.layoutUmItem();
                    f.mostrar(QStringLiteral("RLMemo1"));
                }
            }
        }
    }
    if (pr.tipoCampoDanf == QLatin1String("B")) f.definirTexto(QStringLiteral("RLLabel83"), QStringLiteral("CÓD. BARRAS"));
}

// Entry point for a sale: without stored XML the user is only told so, and nothing is drawn or
// reset.
void previsualizarDanfeDaVenda(ContextoDanfe& ctx, const QString& codigoDestinatario, const QString& xmlRestauradoDaVenda) {
    if (xmlRestauradoDaVenda.trimmed().isEmpty()) {
        ui::informacao(QStringLiteral("A pré-visualização do DANFE fica disponível depois da emissão da nota."));
        return;
    }
    bool ok = false;
    const int pasta = codigoDestinatario.trimmed().toInt(&ok);
    // Starts at item 1 whatever a previous use of the same ctx left behind.
    zerarContadores(ctx);
    // A recipient code that is blank or not a number goes to folder 0 instead of stopping the
    // preview. The file name is empty because the text is the source.
    gerarDanfeXml(ctx, ok ? pasta : 0, QString(), xmlRestauradoDaVenda);
}
