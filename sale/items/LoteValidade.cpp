/*
 * Reads a product's batches from IteLote and tracks how the sold quantity is taken from them. The
 * free functions decide whether batches apply and list the offered ones; textoDaLista turns each
 * into a "|" separated text, and TSelecaoLote works only on those texts. It runs no SQL itself:
 * balances live in the entry texts and choices in the grid rows, so the two must be changed
 * together. definirLotes starts a selection, adicionarLote and excluirLote change it, and
 * confirmar rewrites the item's batch list from the grid. The operation nature reaches the rules
 * through a reader installed from outside.
 */
#include "sale/items/LoteValidade.h"

#include "core/Funcoes.h"
#include "core/Objetos.h"
#include "core/TeclaEnter.h"
#include "platform/db/Query.h"
#include "platform/money/TextoDecimal.h"
#include "platform/ui/Mensagem.h"

#include <QDate>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

// The function-local static is built on first use, so a reader can be installed at any point of
// start-up. The reference lets definirLeitorNaturezaOperacao replace the stored function in place.
std::function<QString()>& leitorNatureza() {
    static std::function<QString()> leitor;
    return leitor;
}

// The names hold accented letters, so they are decoded as UTF-8 before comparing. The match is
// exact: another case or an extra space does not count.
bool naturezaEntre(const QString& natureza, std::initializer_list<const char*> nomes) {
    for (const char* nome : nomes)
        if (natureza == QString::fromUtf8(nome)) return true;
    return false;
}

// Product codes are numbers; a code that is not one has no batches.
bool codigoNumerico(const QString& codigo, int& numero) {
    bool ok = false;
    // toInt also fails on a number outside the range of int, so such a code is treated like text
    // and no SQL runs for it.
    numero = codigo.trimmed().toInt(&ok);
    return ok;
}

// Drops the time of day by moving the value to midnight; a null or invalid value comes back as a
// null date, which textoDaData later shows as empty text.
QDateTime somenteData(const QDateTime& dataHora) {
    if (dataHora.isNull() || !dataHora.isValid()) return {};
    return db::dataHoraLocal(dataHora.date(), QTime(0, 0));
}

// The counterpart of textoDaData: the two must keep the same format, because the dates travel
// through the entry text between the query and the item.
QDateTime lerData(const QString& texto) {
    const QDate d = QDate::fromString(texto.trimmed(), QStringLiteral("dd/MM/yyyy"));
    return db::dataHoraLocal(d, QTime(0, 0));
}

QString textoDaData(const QDateTime& data) {
    return data.isValid() ? data.date().toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The difference as the form shows it: three decimals.
double arredondar3(double valor) { return decimal::arredondado(valor, 3); }

// The messages of the batch form are shown with Enter as Tab switched off.
void mostrarSemEnter(const QString& texto, const QString& titulo, ui::Icone icone) {
    NaoProcessaMsg();
    ui::mostrar({texto, titulo, icone, ui::Botoes::Ok, ui::Resposta::Ok});
    ProcessaMsg();
}

bool perguntarSemEnter(const QString& texto, const QString& titulo) {
    NaoProcessaMsg();
    // The answer is kept in a variable so that ProcessaMsg runs before returning, whichever button
    // was pressed.
    const bool sim = ui::pergunta(texto, titulo, ui::Resposta::Nao);
    ProcessaMsg();
    return sim;
}

} // namespace

void definirLeitorNaturezaOperacao(std::function<QString()> leitor) { leitorNatureza() = std::move(leitor); }

QString naturezaOperacaoAtual() {
    const auto& leitor = leitorNatureza();
    return leitor ? leitor() : QString();
}

namespace lotes {

bool produtoTemLotes(db::Conexao& conexao, const QString& codigoProduto) {
    int codigo = 0;
    if (!codigoNumerico(codigoProduto, codigo)) return false;
    db::Query q(conexao);
    // Only the existence of a row matters, so one is enough. TOP is SQL Server's way to say so and
    // LIMIT that of SQLite and PostgreSQL; the statement carries both in braces.
    q.setSQL(QStringLiteral("Select {TOP 1} 'existe' From Produto P {NOLOCK} Inner Join IteLote I {NOLOCK} "
                            "ON P.cdproduto = I.cdProduto Where P.cdProduto = :codigoProduto "
                            "and P.dsOcultarLote <> 1 {LIMIT 1}"));
    q.param(QStringLiteral("codigoProduto"), codigo);
    q.open();
    const bool existe = !q.eof();
    q.close();
    return existe;
}

bool existeLoteParaEsteProduto(db::Conexao& conexao, const TContextoLote& contexto, bool loteValidadeMarcado,
                               const TItemNF* item, const QString& codigoProduto) {
    if (!contexto.isNFC && naturezaEntre(contexto.natureza, {"Complementar", "Nota de Serviços"})) return false;
    // The tests that need no database come first, so the query runs only for goods with the batch
    // option on.
    if (!loteValidadeMarcado || !item || !item->_isProduto) return false;
    return produtoTemLotes(conexao, codigoProduto);
}

bool adicionarLoteInformado(db::Conexao& conexao, TItemNF* item, const QString& nrLote) {
    if (!item) return false;
    int codigo = 0;
    if (!codigoNumerico(item->_codigo, codigo)) return false;
    db::Query q(conexao);
    q.setSQL(QStringLiteral("Select validade, dtFabricacao as Fabricacao, nrQtd From IteLote {NOLOCK} "
                            "Where cdProduto = :codigoProduto and nrlote = :nrLote and nrQtd > 0"));
    q.param(QStringLiteral("codigoProduto"), codigo);
    q.param(QStringLiteral("nrLote"), nrLote);
    q.open();
    if (q.eof()) {
        q.close();
        return false;
    }
    const double saldo = q.campo(QStringLiteral("nrQtd")).asFloat();
    const QDateTime fabricacao = somenteData(q.campo(QStringLiteral("Fabricacao")).asDateTime());
    const QDateTime validade = somenteData(q.campo(QStringLiteral("validade")).asDateTime());
    // Everything needed has been copied out by now, so the query is closed before a message box
    // can wait for the operator.
    q.close();

    if (saldo < item->_quantidade)
        ui::mostrar({QStringLiteral("A quantidade do produto ") + item->_descricao +
                         QStringLiteral(" , é maior que a quantidade disponível deste lote."),
                     QStringLiteral("Atenção"), ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});

    auto lote = TLoteValidade::Novo();
    lote->_nLote = nrLote;
    lote->_qLote = item->_quantidade;
    lote->_vPMC = item->_precoUnitario;
    lote->_dFab = fabricacao;
    lote->_dVal = validade;
    item->adicionarLote(std::move(lote));
    return false;
}

QString TLoteDisponivel::textoDaLista() const {
    return nrLote + QStringLiteral(" | ") + textoDaData(dtFabricacao) + QStringLiteral(" | ") +
           textoDaData(validade) + QStringLiteral(" | ") + floatParaTexto(nrQtd);
}

std::vector<TLoteDisponivel> lotesDoProduto(db::Conexao& conexao, const QString& codigoProduto,
                                            const TContextoLote& contexto) {
    std::vector<TLoteDisponivel> lotes;
    int codigo = 0;
    if (!codigoNumerico(codigoProduto, codigo)) return lotes;

    const bool limitar = !contexto.isNFC && naturezaEntre(contexto.natureza, {"Entrada Devolução de Clientes",
                                                                              "Complementar", "Nota de Serviços"});
    const bool somenteComSaldo =
        !contexto.isNFC && contexto.natureza == QStringLiteral("Nota de Venda") && !contexto.validarLotesEmToda;
    QString sql = limitar ? QStringLiteral("select {TOP 500} ") : QStringLiteral("select ");
    // Grouping gives one entry per batch number, which ajustarSaldo depends on, since it changes
    // just the first entry of a batch. Two rows of one batch with balances 4 and 6 become a single
    // entry of 10.
    sql += QStringLiteral("nrLote, sum(coalesce(nrQtd, 0)) as nrQtd, max(validade) as validade, "
                          "max(dtFabricacao) as dtFabricacao "
                          "FROM itelote {NOLOCK} "
                          "WHERE cdproduto = :CODIGO "
                          "GROUP BY nrLote ");
    // Here sum skips null balances, and a batch with nothing but nulls sums to null, which fails
    // the test and is left out.
    if (somenteComSaldo) sql += QStringLiteral("HAVING sum(nrQtd) > 0 ");
    // Earliest expiry first; a batch without a date comes first on every engine.
    sql += QStringLiteral("order by case when max(validade) is null then 0 else 1 end, max(validade), nrLote");
    if (limitar) sql += QStringLiteral(" {LIMIT 500}");

    db::Query q(conexao);
    q.setSQL(sql);
    q.param(QStringLiteral("CODIGO"), codigo);
    q.open();
    while (!q.eof()) {
        TLoteDisponivel lote;
        lote.nrLote = q.campo(QStringLiteral("nrLote")).asString();
        lote.nrQtd = q.campo(QStringLiteral("nrQtd")).asFloat();
        lote.validade = somenteData(q.campo(QStringLiteral("validade")).asDateTime());
        lote.dtFabricacao = somenteData(q.campo(QStringLiteral("dtFabricacao")).asDateTime());
        lotes.push_back(lote);
        q.next();
    }
    q.close();
    return lotes;
}

bool validarQuantidadeAoAbrir(const TContextoLote& contexto) {
    if (contexto.validarLotesEmToda) return true;
    return !naturezaEntre(contexto.natureza,
                          {"Entrada Devolução de Clientes", "Complementar", "Nota de Entrada", "Nota de Serviços"});
}

double lerQuantidade(const QString& texto, bool* ok) {
    bool lido = false;
    double valor = textoParaFloat(texto, &lido);
    // The second reading is tried only when the first failed and the point is the sole kind of
    // separator: "12.5" is retried as "12,5", while a text holding both signs is not
    // reinterpreted.
    if (!lido && texto.contains(QLatin1Char('.')) && !texto.contains(QLatin1Char(','))) {
        QString comVirgula = texto;
        comVirgula.replace(QLatin1Char('.'), QLatin1Char(','));
        valor = textoParaFloat(comVirgula, &lido);
    }
    if (ok) *ok = lido;
    // A caller that passes no `ok` cannot tell an unreadable text from a typed zero; adicionarLote
    // treats both as nothing to add.
    return lido ? valor : 0;
}

} // namespace lotes

// --- the choice of one item's batch --------------------------------------------------

namespace {

QString campo(const QString& entrada, int n) { return pegaCampoDelimitado(entrada, QStringLiteral("|"), n); }

// Filters out the two kinds of row that hold no choice: the free row, whose number is empty, and
// removed rows. The second test also keeps the word "Excluído" from being read as a quantity.
bool ativa(const TSelecaoLote::Linha& linha) {
    return !linha.indice.isEmpty() && linha.quantidade != TSelecaoLote::EXCLUIDO;
}

} // namespace

TSelecaoLote::TSelecaoLote(TItemNF* item, double quantidadeItem, Currency precoItem)
    : item_(item), quantidadeItem_(quantidadeItem), precoItem_(precoItem), linhas_(1) {}

// The grid is reset with the list because new entries carry full balances, from which no row has
// taken anything yet. One free row must remain, as adicionarLote fills linhas_.back().
void TSelecaoLote::definirLotes(const QStringList& entradas) {
    entradas_ = entradas;
    linhas_.assign(1, Linha{});
}

double TSelecaoLote::diferenca() const {
    double escolhida = 0;
    for (const Linha& linha : linhas_)
        if (ativa(linha)) escolhida += lotes::lerQuantidade(linha.quantidade);
    // Rounding removes binary residue, so situacao can compare with 0 exactly. For an item of 0.3
    // with rows of 0.1 and 0.2, the raw result is slightly negative and would read as excess;
    // rounded it is 0.
    return arredondar3(quantidadeItem_ - escolhida);
}

QString TSelecaoLote::situacao() const {
    const double d = diferenca();
    if (d < 0) return QStringLiteral("Excesso de quantidade");
    if (d == 0) return QStringLiteral("Quantidades ok");
    return QStringLiteral("Falta digitar");
}

bool TSelecaoLote::ajustarSaldo(const QString& lote, double delta) {
    for (QString& entrada : entradas_) {
        if (campo(entrada, 1) != lote) continue;
        // A quantity has three places (a batch sold by weight): the balance
        // keeps them, or each take and give-back would round it again and
        // the check against it would drift from the batch's real balance.
        const double saldo = lotes::lerQuantidade(campo(entrada, 4));
        entrada = campo(entrada, 1) + QStringLiteral(" | ") + campo(entrada, 2) + QStringLiteral(" | ") +
                  campo(entrada, 3) + QStringLiteral(" | ") +
                  formatarFloat(arredondar3(saldo + delta), QStringLiteral("0.00#"));
        return true;
    }
    return false;
}

void TSelecaoLote::devolverSaldos() {
    for (const Linha& linha : linhas_) {
        // Numbered rows come before the free row, so the first empty number ends the grid. Removed
        // rows are skipped below because excluirLote already returned their quantity.
        if (linha.indice.isEmpty()) break;
        if (linha.quantidade != EXCLUIDO) ajustarSaldo(linha.lote, lotes::lerQuantidade(linha.quantidade));
    }
}

void TSelecaoLote::tomarSaldos() {
    for (const Linha& linha : linhas_) {
        if (linha.indice.isEmpty()) break;
        if (linha.quantidade != EXCLUIDO) ajustarSaldo(linha.lote, -lotes::lerQuantidade(linha.quantidade));
    }
}

bool TSelecaoLote::validarQuantidades(bool confirmando, const QString& textoLote, const QString& quantidadeDigitada) {
    if (!validarQuantidade) return true;
    const double quantidade = lotes::lerQuantidade(quantidadeDigitada);
    const double saldo = lotes::lerQuantidade(campo(textoLote, 4));
    if (quantidade > 0 && quantidade > saldo) {
        mostrarSemEnter(QStringLiteral("A quantidade digitada é maior que a quantidade disponível no lote"),
                        QStringLiteral("Atenção"), ui::Icone::Erro);
        return false;
    }
    bool resultado = true;
    // The difference covers grid rows only, not the quantity being typed. With an item of 10 and 4
    // in the grid, 6 are lacking, so typing 7 is refused even if the batch holds more.
    const double falta = diferenca();
    if (quantidade > falta) {
        mostrarSemEnter(QStringLiteral("A quantidade do(s) lote(s) digitada é maior que a quantidade digitada no item"),
                        QStringLiteral("Atenção"), ui::Icone::Erro);
        resultado = false;
    }
    if (confirmando && falta != 0)
        resultado = perguntarSemEnter(QStringLiteral("A quantidade do(s) lote(s) digitada é menor que a quantidade "
                                                     "digitada no item. Deseja confirmar mesmo assim?"),
                                      QStringLiteral("Confirmação"));
    return resultado;
}

bool TSelecaoLote::adicionarLote(const QString& textoLote, const QString& quantidadeDigitada) {
    if (!validarQuantidades(false, textoLote, quantidadeDigitada)) return false;
    if (item_ && !item_->_listaDeLoteValidade.isEmpty()) {
        mostrarSemEnter(QStringLiteral("Só é permitido um lote por item da nota."), QStringLiteral("Aviso"),
                        ui::Icone::Aviso);
        return false;
    }
    // The position is looked up before devolverSaldos, which may rewrite the texts so that
    // textoLote is no longer found. Positions do not change, so the index remains valid.
    const int escolhida = entradas_.indexOf(textoLote);
    if (escolhida < 0 || lotes::lerQuantidade(quantidadeDigitada) == 0) return false;

    // Returning all balances before the new row is added lets tomarSaldos take every row exactly
    // once. With a balance of 10, an earlier row of 2 and a new one of 3: 8 goes back to 10, then
    // down to 5.
    devolverSaldos();
    const QString entrada = entradas_.at(escolhida);
    Linha& nova = linhas_.back();
    // The free row is the last one, so the grid's size is also its number: the first batch added
    // gets "1".
    nova.indice = QString::number(static_cast<int>(linhas_.size()));
    nova.lote = campo(entrada, 1);
    nova.fabricacao = campo(entrada, 2);
    nova.validade = campo(entrada, 3);
    nova.quantidade = quantidadeDigitada;
    // Adds the next free row. Growing the vector can move its rows, so `nova` must not be used
    // after this.
    linhas_.push_back(Linha{});
    tomarSaldos();
    gravarLotesNoItem();
    return true;
}

bool TSelecaoLote::excluirLote(int numero) {
    if (numero < 1 || numero > static_cast<int>(linhas_.size())) return false;
    Linha& linha = linhas_[static_cast<std::size_t>(numero - 1)];
    // Refuses rows already removed, whose balance would otherwise be returned twice, and the free
    // row, which the range check lets through.
    if (!ativa(linha)) return false;
    if (!ajustarSaldo(linha.lote, lotes::lerQuantidade(linha.quantidade))) return false;
    // The balance is returned before this line because the mark overwrites the typed quantity. The
    // row is kept so that later rows still sit at the position their number says.
    linha.quantidade = EXCLUIDO;
    if (item_) {
        auto& lista = item_->_listaDeLoteValidade;
        for (int i = 0; i < lista.Count(); ++i) {
            if (lista[i]->_nLote == linha.lote) {
                lista.Delete(i);
                break;
            }
        }
    }
    tomarSaldos();
    return true;
}

bool TSelecaoLote::confirmar(const QString& textoLote, const QString& quantidadeDigitada) {
    if (entradas_.isEmpty()) return true;
    if (!validarQuantidades(true, textoLote, quantidadeDigitada)) return false;
    // The rows were already recorded when they were added, so writing them again without clearing
    // would duplicate them. With no active row left, the item ends up without batches.
    if (item_) item_->_listaDeLoteValidade.Clear();
    gravarLotesNoItem();
    return true;
}

// Appends without looking at what the item already holds, so callers must start from an empty
// list: adicionarLote checks for it and confirmar clears it.
void TSelecaoLote::gravarLotesNoItem() {
    if (!item_) return;
    for (const Linha& linha : linhas_) {
        if (!ativa(linha)) continue;
        auto lote = TLoteValidade::Novo();
        lote->_nLote = linha.lote;
        lote->_dFab = lerData(linha.fabricacao);
        lote->_dVal = lerData(linha.validade);
        lote->_qLote = lotes::lerQuantidade(linha.quantidade);
        lote->_vPMC = precoItem_;
        item_->adicionarLote(std::move(lote));
    }
}
