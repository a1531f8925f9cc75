/*
 * Builds the grid rows of the documents an NF-e refers to and turns each row back into a record. A
 * row starts either from typed fields, checked and then laid out, or from a stored launch found in
 * the database and then laid out, and both paths give the same columns of plain text. The record
 * is read from those cells alone, so what the row writers put in a column must stay readable by
 * the row reader. Nothing is kept between calls: the caller holds the rows, the list of references
 * and the connection.
 */
#include "fiscal/Referenciamento.h"

#include "core/ComparacaoCodigos.h"
#include "core/Funcoes.h"
#include "core/PartesLancamento.h"
#include "fiscal/item/FuncoesFiscais.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"

#include <QComboBox>

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Kept in the order of the codes, not of the letters, which is why ufsDoBrasil sorts its copy.
const std::array<std::pair<const char*, int>, 27> CODIGOS_IBGE{{
    {"RO", 11}, {"AC", 12}, {"AM", 13}, {"RR", 14}, {"PA", 15}, {"AP", 16}, {"TO", 17},
    {"MA", 21}, {"PI", 22}, {"CE", 23}, {"RN", 24}, {"PB", 25}, {"PE", 26}, {"AL", 27},
    {"SE", 28}, {"BA", 29}, {"MG", 31}, {"ES", 32}, {"RJ", 33}, {"SP", 35}, {"PR", 41},
    {"SC", 42}, {"RS", 43}, {"MS", 50}, {"MT", 51}, {"GO", 52}, {"DF", 53},
}};

// Rows shorter than the grid are accepted: a column past the end reads as empty. Only the upper
// bound is tested, so `coluna` must not be negative.
QString celula(const QStringList& c, int coluna) { return coluna < c.size() ? c.at(coluna) : QString(); }

// Blanks around the number are ignored; an empty text, letters or a value too large for int all
// give 0, so a caller cannot tell these from a real 0.
int inteiroOuZero(const QString& texto) {
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}

// A CPF, CNPJ or state registration as another program may have stored it:
// with its mask or with blanks between or around the groups. Of a text of
// digits, blanks and the mask's signs (. / -), the digits; any other text
// (letters: «ISENTO», a foreign document) as stored, without the blanks
// around it.
QString documentoEmDigitos(const QString& texto) {
    // One foreign character gives up the digits gathered so far and returns the whole trimmed
    // text. "529.982.247-25" becomes "52998224725", while "ISENTO" comes back unchanged.
    const QString t = texto.trimmed();
    QString d;
    for (const QChar c : t) {
        if (c >= u'0' && c <= u'9')
            d += c;
        else if (c != u' ' && c != u'.' && c != u'/' && c != u'-')
            return t;
    }
    return d;
}

// The row has its full width from the start because the writers below assign by column index,
// which needs the element to exist.
QStringList linhaVazia() {
    QStringList l;
    for (int i = 0; i < referencias::TotalColunas; ++i) l << QString();
    return l;
}

} // namespace

// The comparison is exact, so "rn" or " RN" gives 0, the same answer as an unknown state.
int retornarCodigoIBGEUF(const QString& uf) {
    for (const auto& [sigla, codigo] : CODIGOS_IBGE)
        if (uf == QLatin1String(sigla)) return codigo;
    return 0;
}

QStringList ufsDoBrasil() {
    QStringList l;
    for (const auto& par : CODIGOS_IBGE) l << QString::fromLatin1(par.first);
    l.sort();
    return l;
}

QStringList modelosDocumento() {
    return {QStringLiteral("55"), QStringLiteral("65"), QStringLiteral("2D"), QStringLiteral("24"), QStringLiteral("14"),
            QStringLiteral("15"), QStringLiteral("16"), QStringLiteral("13"), QStringLiteral("10"), QStringLiteral("11"),
            QStringLiteral("09"), QStringLiteral("08"), QStringLiteral("17"), QStringLiteral("25"), QStringLiteral("01"),
            QStringLiteral("06"), QStringLiteral("03"), QStringLiteral("21"), QStringLiteral("04"), QStringLiteral("22"),
            QStringLiteral("07"), QStringLiteral("02"), QStringLiteral("20"), QStringLiteral("18"), QStringLiteral("26"),
            QStringLiteral("27"), QStringLiteral("57")};
}

// A null combo is accepted and nothing is done.
void preencherModelosDocumento(QComboBox* lista) {
    if (lista) lista->addItems(modelosDocumento());
}

namespace referencias {

// One title per value of Coluna, in the same order; the last is blank because it stands over
// ColPessoa. A new column needs its title at the same position.
QStringList titulosDaGrade() {
    return {QStringLiteral("Item"),         QStringLiteral("Lancamento"),    QStringLiteral("Valor"),
            QStringLiteral("Dt Emissão"),   QStringLiteral("Modelo"),        QStringLiteral("Série"),
            QStringLiteral("Chave Acesso"), QStringLiteral("Emissão"),       QStringLiteral("CNPJ_CPF"),
            QStringLiteral("I. Estadual"),  QStringLiteral("Código IBGE"),   QStringLiteral("Gerar Crédito"),
            QStringLiteral("Tipo Emitente"), QStringLiteral("Tipo Operação"), QString()};
}

// Padding only widens: 7 gives "007", and 1000 stays "1000".
QString numeroDoItem(int linha) { return QStringLiteral("%1").arg(linha, 3, 10, QLatin1Char('0')); }

// Reads what linhaDigitada and linhaDoLancamento write. No cell is refused: an unreadable number
// becomes zero and a missing one empty, so validation has to come before the row is built.
std::unique_ptr<TNotaReferenciada> notaDaLinha(const QStringList& c) {
    auto n = TNotaReferenciada::Novo();
    const QString lancamento = celula(c, ColLancamento);
    n->_numero = retornarSomenteNumeros(lancamento);
    // The cell as the grid writes it ("1234,56"), read on the exact decimal.
    const std::optional<QString> valor = decimal::semMarcasBrasileiras(celula(c, ColValor).trimmed());
    // Two steps may fail, the removal of the Brazilian marks and the conversion to money; either
    // failure leaves a default Currency instead of an error.
    n->_valor = (valor ? decimal::moedaDoTexto(*valor) : std::nullopt).value_or(Currency());
    n->_emissao = celula(c, ColEmissao);
    n->_modelo = celula(c, ColModelo);
    n->_serie = celula(c, ColSerie);
    n->_chaveAcesso = celula(c, ColChave);
    // A coupon's launch cell holds two numbers by position: the first six characters are the COO,
    // the next two the ECF. "01234503" gives COO "012345" and ECF "003", the zero in front keeping
    // the ECF from being empty when the cell is short. The cut is made on the cell as written, not
    // on `_numero`, since dropping characters first would shift the positions.
    if (n->_modelo == QLatin1String("2D")) {
        n->_numeroECF = retornarSomenteNumeros(QLatin1Char('0') + lancamento.mid(6, 2));
        n->_coo = retornarSomenteNumeros(lancamento.left(6));
    }
    n->_cUF = inteiroOuZero(celula(c, ColIBGE));
    // The document by its digits: a CPF kept as «529.982.247-25» has 14
    // characters and is no CNPJ.
    const QString documento = documentoEmDigitos(celula(c, ColCnpjCpf));
    // Length alone decides: 11 characters fill the CPF, and everything else, an empty or foreign
    // document included, goes to the CNPJ field.
    if (documento.size() == 11)
        n->_CPF = documento;
    else
        n->_CNPJ = documento;
    n->_IE = documentoEmDigitos(celula(c, ColIE));
    // Both "Não" and the empty cell of a disabled credit box read as false.
    n->_gerarCredito = celula(c, ColCredito) == QLatin1String("Sim");
    // Keeps the initial only: "Própria" gives "P", "Terceiro" gives "T", and an empty cell stays
    // empty.
    n->_tipoEmisao = celula(c, ColTipoEmissao).left(1);
    n->_tipoEmitente = inteiroOuZero(celula(c, ColTipoEmitente));
    n->_tipoOperacao = inteiroOuZero(celula(c, ColTipoOperacao));
    n->_codigoPessoa = inteiroOuZero(celula(c, ColPessoa));
    return n;
}

// A null list counts as empty. The list is looked at before the new reference is added, so for
// nature 8 the first is accepted and the second refused.
QString recusaDeReferencia(const TLista<TNotaReferenciada>* lista, int natureza) {
    if (lista && !lista->isEmpty() && natureza == 8)
        return QStringLiteral("Nota complementar só poderá haver um referenciamento!");
    return {};
}

namespace {

// Only the digits 0 to 9: a key or a coupon pasted with the blanks of its
// printed grouping, or with letters, is not one.
bool soDigitos(const QString& texto) {
    // An empty text passes, so callers test the length or emptiness as well.
    for (const QChar c : texto)
        if (c < u'0' || c > u'9') return false;
    return true;
}

} // namespace

// To be asked before linhaDigitada, which checks nothing itself and lays out an unknown `tipo` as
// a paper note, while here that type is refused.
bool camposObrigatoriosPreenchidos(const DocumentoDigitado& d) {
    switch (d.tipo) {
    case 0: return d.chave.size() == 44 && soDigitos(d.chave);
    case 1: return d.cupom.size() == 8 && soDigitos(d.cupom) && !d.modelo.isEmpty();
    case 2: {
        // "AAMM" is the field's own prompt, not a year and month.
        const bool emissao = d.emissao.size() == 4 && retornarSomenteNumeros(d.emissao).size() == 4;
        // The other party's CPF (11 digits) or CNPJ (14), as a pasted text
        // with its printed dots, slash and dash is neither.
        const bool documento = (d.cnpjCpf.size() == 11 || d.cnpjCpf.size() == 14) && soDigitos(d.cnpjCpf);
        // The emptiness test on the number is needed because soDigitos accepts an empty text;
        // blanks around the digits are still refused. The series may hold letters, and the state
        // code is tested by its length only.
        return !d.numero.trimmed().isEmpty() && soDigitos(d.numero) && !d.serie.trimmed().isEmpty() &&
               d.codigoUF.size() == 2 && !d.modelo.isEmpty() && emissao && documento;
    }
    default: return false;
    }
}

QStringList linhaDigitada(const DocumentoDigitado& d, int linha, const QString& credito, int natureza) {
    QStringList l = linhaVazia();
    l[ColItem] = numeroDoItem(linha);
    switch (d.tipo) {
    // Only the key is filled for an electronic note; model, series, issuer and state stay empty in
    // the row.
    case 0: l[ColChave] = d.chave; break;
    case 1:
        // The eight digits go in whole, and notaDaLinha splits them later into COO and ECF. The
        // model written is "2D" whatever `d.modelo` holds.
        l[ColLancamento] = d.cupom;
        l[ColModelo] = QStringLiteral("2D");
        l[ColTipoEmissao] = QStringLiteral("Própria");
        l[ColTipoEmitente] = QStringLiteral("2");
        l[ColTipoOperacao] = QStringLiteral("1");
        break;
    default:
        l[ColLancamento] = d.numero;
        l[ColEmissao] = d.emissao;
        l[ColModelo] = d.modelo;
        l[ColSerie] = d.serie;
        l[ColCnpjCpf] = d.cnpjCpf;
        l[ColIBGE] = d.codigoUF;
        l[ColTipoEmissao] = natureza == 2 || natureza == 9 ? QStringLiteral("Terceiro") : QStringLiteral("Própria");
        break;
    }
    // A typed document carries no amount, and this text reads back as zero in notaDaLinha.
    l[ColValor] = QStringLiteral("0,00");
    l[ColCredito] = credito;
    // Zero means no registered person stands behind a typed document; a launch found in the
    // database carries its own code here.
    l[ColPessoa] = QStringLiteral("0");
    return l;
}

namespace {

// Reads the row the query stands on, so the caller must have tested eof first. The field names are
// the aliases of the Select in buscarLancamentosReferenciaveis, and both must change together.
LancamentoReferenciavel lancamentoDaLinha(db::Query& q) {
    LancamentoReferenciavel l;
    l.numero = q.campo(QStringLiteral("dsLancamento")).asString().trimmed();
    l.status = q.campo(QStringLiteral("dsStatus")).asString();
    l.valor = q.campo(QStringLiteral("valor")).asCurrency();
    l.emissao = q.campo(QStringLiteral("dtEmissao")).asDate();
    l.serie = q.campo(QStringLiteral("dsSerie")).asString().trimmed();
    l.modelo = q.campo(QStringLiteral("dsModelo")).asString().trimmed();
    l.chave = q.campo(QStringLiteral("nrChvAcesso")).asString().trimmed();
    l.pessoa = q.campo(QStringLiteral("cdPessoa")).asInteger();
    l.uf = siglaEstado(q.campo(QStringLiteral("dsUF")).asString());
    // Any letter other than P or T leaves `tipoEmissao` empty.
    const QString emitente = q.campo(QStringLiteral("dsEmitente")).asString().trimmed().toUpper();
    if (emitente == QLatin1String("P")) l.tipoEmissao = QStringLiteral("Própria");
    if (emitente == QLatin1String("T")) l.tipoEmissao = QStringLiteral("Terceiro");
    const QString existir = q.campo(QStringLiteral("Existir")).asString().trimmed().toUpper();
    // Natural and legal persons keep their documents in different tables, both left joined, so
    // `Existir` chooses which pair to read; with any other value both fields stay empty.
    if (existir == QLatin1String("F")) {
        l.ie = q.campo(QStringLiteral("IEF")).asString().trimmed();
        l.cnpjCpf = q.campo(QStringLiteral("dsCPF")).asString().trimmed();
    } else if (existir == QLatin1String("J")) {
        l.ie = q.campo(QStringLiteral("IEJ")).asString().trimmed();
        l.cnpjCpf = q.campo(QStringLiteral("CGC")).asString().trimmed();
    }
    const QString ser = q.campo(QStringLiteral("Ser")).asString().trimmed().toUpper();
    l.tipoEmitente = ser == QLatin1String("F") ? 0 : ser == QLatin1String("I") ? 2 : 1;
    const QString cfop = q.campo(QStringLiteral("dsCFOP")).asString().trimmed();
    // The first digit of the CFOP decides: "1102" is an entry (0), "5102" an exit (1). The
    // emptiness test must come first, since at(0) needs a character; an empty CFOP counts as an
    // exit.
    l.tipoOperacao = !cfop.isEmpty() && QStringLiteral("123").contains(cfop.at(0)) ? 0 : 1;
    return l;
}

} // namespace

QList<LancamentoReferenciavel> buscarLancamentosReferenciaveis(db::Conexao& conexao, int pessoa,
                                                              const QString& numero) {
    db::Query q(conexao);
    // The person and the number must both match, and the launch needs at least one item line, not
    // cancelled, with its own status. The descending date order also matters to the loop below,
    // which keeps the first row of each document.
    q.setSQL(QStringLiteral(
        "Select L.dsLancamento, L.dsStatus, ") + lancamento::valorComAcrescimoEDesconto(QStringLiteral("L")) +
        QStringLiteral(" as valor, "
        "L.dtEmissao, L.dsSerie, L.dsModelo, L.nrChvAcesso, L.cdPessoa, L.dsUF, L.dsEmitente, L.dsCFOP, "
        "P.Existir, P.Ser, PF.dsInscricaoEstadual as IEF, PF.dsCPF, PJ.dsInscricaoEstadual as IEJ, PJ.CGC "
        "From Lancto L {NOLOCK} "
        "Inner Join Pessoa P {NOLOCK} on P.cdPessoa = L.cdPessoa "
        "Left Join P_Fisica PF {NOLOCK} on PF.cdPessoa = P.cdPessoa "
        "Left Join P_Juridica PJ {NOLOCK} on PJ.cdPessoa = P.cdPessoa "
        "Where L.cdPessoa = :CODIGO and L.dsLancamento = :LANCAMENTO and ") + codigoSql(QStringLiteral("L.dsModelo"), {"65", "55", "2D"}) + QStringLiteral(" "
        "and ") + lancamento::linhaNaoCancelada(QStringLiteral("L")) + QStringLiteral(
        " and exists (Select 1 From IteLcto I {NOLOCK} Where I.dsLancamento = L.dsLancamento "
        "and I.cdPessoa = L.cdPessoa and I.dsStatus = L.dsStatus and ") +
        lancamento::linhaNaoCancelada(QStringLiteral("I")) + QStringLiteral(") "
        "Order by L.dtEmissao desc, L.dsModelo, L.dsSerie, L.nrChvAcesso"));
    q.param(QStringLiteral("CODIGO"), pessoa);
    // The launch as it is named, blanks around left out: never by its digits
    // only (the number of an imported return, written by another program,
    // names that launch and not another of the same digits).
    q.param(QStringLiteral("LANCAMENTO"), numero.trimmed());
    q.open();
    QList<LancamentoReferenciavel> r;
    for (; !q.eof(); q.next()) {
        LancamentoReferenciavel l = lancamentoDaLinha(q);
        // Status, value and date are not compared: rows that differ only in those are one
        // document, and the latest emission stays because it arrives first.
        const bool repetido = std::any_of(r.cbegin(), r.cend(), [&l](const LancamentoReferenciavel& o) {
            return o.modelo == l.modelo && o.serie == l.serie && o.chave == l.chave;
        });
        if (!repetido) r << l;
    }
    return r;
}

QString perguntaDoDocumento(const LancamentoReferenciavel& l, int n) {
    const QString tipo = l.modelo == QLatin1String("55")   ? QStringLiteral("a NF-e")
                         : l.modelo == QLatin1String("65") ? QStringLiteral("a NFC-e")
                                                           : QStringLiteral("o cupom fiscal");
    // All the values go in one arg call, so a "%" and digit inside a series or key is not taken
    // for a placeholder, as it could be with chained calls.
    return QStringLiteral("Há %1 documentos de número %2 deste destinatário.\r\nÉ %3 (modelo %4) série %5 de %6, "
                          "chave %7?")
        .arg(QString::number(n), l.numero, tipo, l.modelo, l.serie.isEmpty() ? QStringLiteral("-") : l.serie,
             l.emissao.toString(QStringLiteral("dd/MM/yyyy")), l.chave.isEmpty() ? QStringLiteral("-") : l.chave);
}


QStringList linhaDoLancamento(const LancamentoReferenciavel& l, int linha, const QString& credito) {
    QStringList c = linhaVazia();
    c[ColItem] = numeroDoItem(linha);
    c[ColLancamento] = l.numero;
    c[ColValor] = decimal::formatarMoeda(l.valor);
    // Year and month as the typed form has them: 15 March 2024 gives "2403". An invalid date
    // leaves the cell empty.
    c[ColEmissao] = l.emissao.isValid() ? l.emissao.toString(QStringLiteral("yyMM")) : QString();
    c[ColModelo] = l.modelo;
    c[ColSerie] = l.serie;
    c[ColChave] = l.chave;
    // A coupon is written as own issue whatever the launch says; other models keep the value read,
    // which may be empty.
    c[ColTipoEmissao] = l.modelo == QLatin1String("2D") ? QStringLiteral("Própria") : l.tipoEmissao;
    c[ColCnpjCpf] = l.cnpjCpf;
    c[ColIE] = l.ie;
    // An unknown state is written as "0", which notaDaLinha reads back as 0.
    c[ColIBGE] = QString::number(retornarCodigoIBGEUF(l.uf));
    c[ColCredito] = credito;
    c[ColTipoEmitente] = QString::number(l.tipoEmitente);
    c[ColTipoOperacao] = QString::number(l.tipoOperacao);
    c[ColPessoa] = QString::number(l.pessoa);
    return c;
}

// Looks at launches of every person, model and status, cancelled ones included, and compares the
// key as given, without trimming. One row is enough, so only the end of the result is tested.
bool chaveNaBase(db::Conexao& conexao, const QString& chave) {
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select cdPessoa From Lancto {NOLOCK} where nrChvAcesso = :chave"));
    q.param(QStringLiteral("chave"), chave);
    q.open();
    return !q.eof();
}

} // namespace referencias
