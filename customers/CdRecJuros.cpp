#include "customers/CdRecJuros.h"

#include "core/EscritaEmDuvida.h"
#include "core/Funcoes.h"
#include "customers/RelRecJuros.h"
#include "customers/RespostaDaConsulta.h"
#include "platform/Excecao.h"
#include "platform/money/TextoDecimal.h"
#include "platform/report/Saida.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Mensagem.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include <optional>
#include <utility>

namespace {

QString v00(Currency v) { return decimal::formatarMoeda(v); }

enum Coluna { cParcela, cDocumento, cValor, cAmortizado, cSaldo, cVencimento, cAcrescimo, cDesconto, cObservacao,
              cAtraso, cLancto, cStatus, COLUNAS };

// A rate or fine as the edit shows it on leaving: three decimals, rounded on
// the typed digits ("2" -> "2,000", "0,0335" -> "0,034"); 0 for empty,
// unreadable or negative texts.
// A rate or a fine as its box shows it once left: three places, rounded on
// the typed digits, a negative one 0; blank is 0. Empty when the text is no
// number.
std::optional<QString> taxaNormalizada(const QString& texto) {
    if (texto.trimmed().isEmpty()) return QStringLiteral("0,000");
    const std::optional<QString> escrito = decimal::semMarcasBrasileiras(texto);
    const std::optional<QString> r = escrito ? decimal::arredondarTexto(*escrito, 3) : std::nullopt;
    if (!r) return std::nullopt;
    return r->startsWith(QLatin1Char('-')) ? QStringLiteral("0,000") : *r;
}

QString normalizarTaxa(const QString& texto) { return taxaNormalizada(texto).value_or(QStringLiteral("0,000")); }

// The exact amount a cell or an edit shows; empty when it is not a number.
std::optional<Currency> moedaDoTexto(const QString& texto) {
    const std::optional<QString> escrito = decimal::semMarcasBrasileiras(texto);
    return escrito ? Currency::deTexto(*escrito) : std::nullopt;
}

// The amount of a cell at the cent, rounded once on the typed digits
// (2,00495 is 2,00; never 2,0050 first and then 2,01).
std::optional<Currency> centavosDoTexto(const QString& texto) {
    const std::optional<QString> escrito = decimal::semMarcasBrasileiras(texto);
    const std::optional<QString> centavos = escrito ? decimal::arredondarTexto(*escrito, 2) : std::nullopt;
    return centavos ? Currency::deTexto(*centavos) : std::nullopt;
}

// What Salvar would store from the grid as the operator leaves it, shown
// as it goes: each row's «Saldo» by the rule Salvar and the simulation keep
// (saldoQueOSalvarDeixa), its discount and surcharge read as Salvar reads
// them (a cell that is no amount keeps the listed value: Salvar refuses it);
// once computed, «Juros + Multa =» and «Total =» over the same rows. Returns
// the rows as read from the grid.
QList<TParcelaJuros> mostrarOQueOSalvarGrava(QTableWidget* grade, QList<TParcelaJuros> parcelas, bool calculadas,
                                             QLabel* juros, QLabel* total) {
    Currency acrescimos, saldos;
    for (int i = 0; i < parcelas.size(); ++i) {
        TParcelaJuros& p = parcelas[i];
        auto valor = [&](int c) -> std::optional<Currency> {
            const QTableWidgetItem* item = grade->item(i + 1, c);
            const std::optional<Currency> v = item ? centavosDoTexto(item->text().trimmed()) : std::nullopt;
            return v && *v >= Currency() ? v : std::nullopt;
        };
        if (const std::optional<Currency> v = valor(cDesconto)) p.desconto = *v;
        if (p.calculado)
            if (const std::optional<Currency> v = valor(cAcrescimo)) p.acrescimo = *v;
        const Currency saldo = saldoQueOSalvarDeixa(p);
        if (QTableWidgetItem* item = grade->item(i + 1, cSaldo); item && item->text() != v00(saldo))
            item->setText(v00(saldo));
        if (p.calculado) acrescimos += p.acrescimo;
        saldos += saldo;
    }
    if (!calculadas) return parcelas;
    juros->setText(QStringLiteral("Juros + Multa = ") + v00(acrescimos));
    total->setText(QStringLiteral("Total = ") + v00(acrescimos + saldos));
    return parcelas;
}

// The instalment's key in the table (what another list of the same customer
// finds it by).
QString chaveDaParcela(const TParcelaJuros& p) {
    return p.lancamentoGravado + QChar(0x1f) + p.status + QChar(0x1f) + p.documentoGravado;
}

TCampoData* novaData(QWidget* pai, const QString& nome, const QDate& d) {
    auto* e = new TCampoData(d, pai);
    e->setObjectName(nome);
    e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    e->setCalendarPopup(true);
    return e;
}

}  // namespace

TFrmCdRecJuros::TFrmCdRecJuros(db::Conexao& conexao, const QString& codigoCliente, const QString& textoCliente,
                               const QDate& dataNegocio, QWidget* pai, const QString& pasta)
    : QDialog(pai), conexao_(conexao), dataNegocio_(dataNegocio),
      arquivoEmDuvida_(arquivoDePendencia(pasta, nomeArquivoEmDuvida())) {
    setObjectName(QStringLiteral("FrmCdRecJuros"));
    setWindowTitle(QStringLiteral("Cálculo de Juros / Multa em parcelas atrasadas"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    cdPessoa_ = codigoCliente.trimmed().toInt();

    auto edit = [this](const QString& nome, bool somenteLeitura) {
        auto* e = new QLineEdit(this);
        e->setObjectName(nome);
        e->setReadOnly(somenteLeitura);
        return e;
    };
    EdtCdCredDeb = edit(QStringLiteral("EdtCdCredDeb"), true);
    EdtCdCredDeb->setText(codigoCliente.trimmed());
    EdtCliente = edit(QStringLiteral("EdtCliente"), true);
    EdtCliente->setText(textoCliente);
    EdtJuros = edit(QStringLiteral("EdtJuros"), false);
    EdtJuros->setToolTip(QStringLiteral("Taxa de juros cobrado ao dia"));
    EdtJuros->setText(floatParaTexto(lerTaxaJurosDia(conexao_)));
    instalarFiltroTecla(EdtJuros, filtrarTeclaDecimal);
    EdtMulta = edit(QStringLiteral("EdtMulta"), false);
    EdtMulta->setToolTip(QStringLiteral("Multa Cobrada"));
    EdtMulta->setText(QStringLiteral("0,00"));
    instalarFiltroTecla(EdtMulta, filtrarTeclaDecimal);
    EdtTotal = edit(QStringLiteral("EdtTotal"), true);
    EdtTotal->setToolTip(QStringLiteral("Valor deste lançamento"));
    dtDataBase = novaData(this, QStringLiteral("dtDataBase"), dataNegocio_);
    dtDataBase->setEnabled(false);
    dtDataBase->setToolTip(QStringLiteral("Data base para cálculo do juros"));
    dtInicial = novaData(this, QStringLiteral("dtInicial"), dataNegocio_.addDays(-3650));
    dtFinal = novaData(this, QStringLiteral("dtFinal"), dataNegocio_);
    edtLancto = edit(QStringLiteral("edtLancto"), false);
    edtLancto->setMaxLength(12);
    edtLancto->setToolTip(QStringLiteral("Entre com o numero do lançamento para calcular o juros no mesmo"));

    SgContas = new QTableWidget(1, COLUNAS, this);
    SgContas->setObjectName(QStringLiteral("SgContas"));
    SgContas->setToolTip(QStringLiteral("Parcelas deste lançamento"));
    SgContas->horizontalHeader()->hide();
    SgContas->verticalHeader()->hide();
    LblTotal = new QLabel(QStringLiteral("Juros + Multa ="), this);
    LblTotal->setObjectName(QStringLiteral("LblTotal"));
    LblValorTotal = new QLabel(QStringLiteral("Total ="), this);
    LblValorTotal->setObjectName(QStringLiteral("LblValorTotal"));

    auto botao = [this](const QString& nome, const QString& texto, const QString& dica) {
        auto* b = new QPushButton(texto, this);
        b->setObjectName(nome);
        b->setToolTip(dica);
        b->setAutoDefault(false);
        return b;
    };
    BtnMdExcluir = botao(QStringLiteral("BtnMdExcluir"), QStringLiteral("Calcular &taxas"),
                         QStringLiteral("Calcula o juros e a multa de cada parcela em atraso mostrada na grid"));
    BtnMdSalvar = botao(QStringLiteral("BtnMdSalvar"), QStringLiteral("&Salvar"), QStringLiteral("Salvar dados"));
    BtnMdSalvar->setEnabled(false);
    BitBtn1 = botao(QStringLiteral("BitBtn1"), QStringLiteral("&Imprimir"), QStringLiteral("Imprimir simulação"));
    BtnMdSair = botao(QStringLiteral("BtnMdSair"), QStringLiteral("Sai&r"), QStringLiteral("Fecha esta janela"));

    auto* campos = new QFormLayout;
    campos->addRow(QStringLiteral("Cliente"), EdtCdCredDeb);
    campos->addRow(QString(), EdtCliente);
    campos->addRow(QStringLiteral("Taxa de Juros (%)"), EdtJuros);
    campos->addRow(QStringLiteral("Multa (%)"), EdtMulta);
    campos->addRow(QStringLiteral("Data base"), dtDataBase);
    auto* periodo = new QHBoxLayout;
    periodo->addWidget(dtInicial);
    periodo->addWidget(new QLabel(QStringLiteral("a"), this));
    periodo->addWidget(dtFinal);
    campos->addRow(QStringLiteral("Vencidas entre"), periodo);
    campos->addRow(QStringLiteral("Lançamento ----->"), edtLancto);
    campos->addRow(QStringLiteral("Valor Total"), EdtTotal);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(LblTotal);
    botoes->addWidget(LblValorTotal);
    botoes->addStretch();
    for (QPushButton* b : {BtnMdExcluir, BtnMdSalvar, BitBtn1, BtnMdSair}) botoes->addWidget(b);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(campos);
    tudo->addWidget(SgContas);
    tudo->addLayout(botoes);

    connect(BtnMdExcluir, &QPushButton::clicked, this, [this] { BtnMdExcluirClick(); });
    connect(BtnMdSalvar, &QPushButton::clicked, this, [this] { BtnMdSalvarClick(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BtnMdSair, &QPushButton::clicked, this, [this] { BtnMdSairClick(); });
    connect(EdtJuros, &QLineEdit::editingFinished, this, [this] { EdtJuros->setText(normalizarTaxa(EdtJuros->text())); });
    connect(EdtMulta, &QLineEdit::editingFinished, this, [this] { EdtMulta->setText(normalizarTaxa(EdtMulta->text())); });
    connect(dtInicial, &TCampoData::dateChanged, this, [this] { carregarLista(); });
    connect(dtFinal, &TCampoData::dateChanged, this, [this] { carregarLista(); });
    // Only a launch other than the one listed lists again: leaving the field
    // as it was keeps the computed rows.
    connect(edtLancto, &QLineEdit::editingFinished, this, [this] {
        if (edtLancto->text().trimmed() != lancamentoListado_) carregarLista();
    });
    connect(SgContas, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
        if (item->row() <= 0 || (item->column() != cDesconto && item->column() != cAcrescimo)) return;
        const QList<TParcelaJuros> lidas =
            mostrarOQueOSalvarGrava(SgContas, parcelas_, taxaEMultaCalculadas_.has_value(), LblTotal, LblValorTotal);
        // A discount Salvar would refuse is said as it is typed (the grid
        // takes the cell once its editor is done), not only at the save.
        if (item->row() - 1 < lidas.size() && descontoAlemDoDevido(lidas.at(item->row() - 1)))
            ui::aviso(mensagemDescontoAlemDoDevidoNaGrade(lidas.at(item->row() - 1)), QStringLiteral("Atenção"));
    });

    // A save left in doubt is settled before anything else.
    if (std::optional<TEscritaPendente> p = lerPendencia(arquivoEmDuvida_)) {
        operacao_ = p->operacao;
        emDuvida_ = true;
        momentoEmDuvida_ = p->momento;
        clienteEmDuvida_ = p->dados.value(QStringLiteral("cdPessoa")).toInt();
        pendenteDeOutraAbertura_ = true;
        resolverEmDuvida(db::prazoDaConsulta(conexao_), true);
    }
    carregarLista();
}

namespace {

QString osAcrescimos(int cdPessoa) {
    return QStringLiteral("os acréscimos de juros e multa das parcelas do cliente ") + QString::number(cdPessoa);
}

} // namespace

bool TFrmCdRecJuros::resolverEmDuvida(QDeadlineTimer prazo, bool aoAbrir) {
    const QString oQue = osAcrescimos(clienteEmDuvida_);
    const db::SituacaoOperacao s = consultarEscrita(conexao_, operacao_, prazo);
    if (s == db::SituacaoOperacao::EmDuvida) {
        ui::aviso(mensagemEscritaEmDuvida(oQue, QStringLiteral("foram gravados")), QStringLiteral("Aviso"));
        return false;
    }
    emDuvida_ = false;
    apagarPendencia(arquivoEmDuvida_);
    // Left by an earlier run: what this screen shows is not that save; it is
    // told what became of that one, and the screen stays to be saved.
    const bool deOutraAbertura = aoAbrir || pendenteDeOutraAbertura_;
    pendenteDeOutraAbertura_ = false;
    if (s == db::SituacaoOperacao::NaoGravada) {
        if (deOutraAbertura) operacao_ = {};
        ui::aviso(mensagemEscritaNaoGravada(oQue, QStringLiteral("foram gravados"),
                                            aoAbrir ? QStringLiteral("Calcule as taxas e salve de novo.")
                                                    : QStringLiteral("Pressione \"Salvar\" para gravar novamente."),
                                            momentoEmDuvida_),
                  QStringLiteral("Aviso"));
        return true;
    }
    operacao_ = {};
    if (deOutraAbertura) {
        ui::informacao(mensagemPendenteGravada(oQue, QStringLiteral("foram gravados")));
        return true;
    }
    ui::informacao(QStringLiteral("Alteração Ok!"));
    BtnMdSairClick();
    return true;
}

void TFrmCdRecJuros::guardarDigitado() {
    for (int i = 0; i < parcelas_.size(); ++i) {
        const TParcelaJuros& p = parcelas_.at(i);
        auto texto = [this, i](int c) {
            const QTableWidgetItem* item = SgContas->item(i + 1, c);
            return item ? item->text() : QString();
        };
        const QString desconto = texto(cDesconto), observacao = texto(cObservacao);
        if (desconto.trimmed() == v00(p.descontoListado) && observacao.trimmed() == p.observacaoListada.trimmed())
            digitado_.remove(chaveDaParcela(p));
        else
            digitado_.insert(chaveDaParcela(p), {desconto, observacao});
    }
}

void TFrmCdRecJuros::carregarLista() {
    BtnMdSalvar->setEnabled(false);
    taxaEMultaCalculadas_.reset();
    // The discounts and observations typed so far stay with their instalments
    // across another list (other dates, another launch): a row listed again
    // shows them as typed.
    guardarDigitado();
    lancamentoListado_ = edtLancto->text().trimmed();
    // A date the list cannot take, or a failed query: no instalment of the
    // list before stays (its rows are rebuilt empty below).
    auto lidas = respostaOuTelaVazia(
        [&] {
            return carregarParcelasJuros(conexao_, cdPessoa_, dtInicial->dataOuFalha(QStringLiteral("inicial")),
                                         dtFinal->dataOuFalha(QStringLiteral("final")), dataNegocio_,
                                         edtLancto->text());
        },
        [this] {
            parcelas_.clear();
            mostrarLinhas();
            EdtTotal->setText(v00(Currency()));
        });
    if (lidas) parcelas_ = std::move(*lidas);
    Currency total;
    for (const TParcelaJuros& p : parcelas_) total += p.saldo;
    EdtTotal->setText(v00(total));
    mostrarLinhas();
    const QSignalBlocker repondo(SgContas);
    for (int i = 0; i < parcelas_.size(); ++i) {
        const auto digitado = digitado_.constFind(chaveDaParcela(parcelas_.at(i)));
        if (digitado == digitado_.constEnd()) continue;
        SgContas->item(i + 1, cDesconto)->setText(digitado->first);
        SgContas->item(i + 1, cObservacao)->setText(digitado->second);
    }
}

void TFrmCdRecJuros::mostrarLinhas() {
    // Built whole before the grid's changes are followed.
    const QSignalBlocker montando(SgContas);
    SgContas->clear();
    SgContas->setRowCount(1 + static_cast<int>(parcelas_.size()));
    const QStringList titulos{QStringLiteral("Parc."),    QStringLiteral("Documento"),  QStringLiteral("Valor"),
                              QStringLiteral("Amortizado"), QStringLiteral("Saldo"),   QStringLiteral("Vencimento"),
                              QStringLiteral("Acréscimo"), QStringLiteral("Desconto"),  QStringLiteral("Observação"),
                              QStringLiteral("Atraso"),    QStringLiteral("Lancto"),    QStringLiteral("Status")};
    auto celula = [this](int l, int c, const QString& texto) {
        auto* item = new QTableWidgetItem(texto);
        // Only the surcharge, the discount and the observation are the
        // operator's to change; the rest identifies the instalment.
        const bool editavel = l > 0 && (c == cAcrescimo || c == cDesconto || c == cObservacao);
        item->setFlags(editavel ? Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable
                                : Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        SgContas->setItem(l, c, item);
    };
    for (int c = 0; c < COLUNAS; ++c) celula(0, c, titulos.at(c));
    for (int i = 0; i < parcelas_.size(); ++i) {
        const TParcelaJuros& p = parcelas_.at(i);
        const int l = i + 1;
        celula(l, cParcela, QString::number(p.parcela));
        celula(l, cDocumento, p.documento);
        celula(l, cValor, v00(p.valor));
        celula(l, cAmortizado, v00(p.amortizado));
        celula(l, cSaldo, v00(p.saldo));
        celula(l, cVencimento, p.vencimento.toString(QStringLiteral("dd/MM/yyyy")));
        celula(l, cAcrescimo, v00(p.calculado ? p.acrescimo : p.acrescimoGravado));
        celula(l, cDesconto, v00(p.desconto));
        celula(l, cObservacao, p.observacao);
        celula(l, cAtraso, QString::number(p.diasAtraso));
        celula(l, cLancto, p.lancamento);
        celula(l, cStatus, p.status.trimmed());
    }
}

bool TFrmCdRecJuros::lerGrade(QString& erro, bool comAcrescimo) {
    for (int i = 0; i < parcelas_.size(); ++i) {
        TParcelaJuros& p = parcelas_[i];
        auto texto = [this, i](int c) {
            const QTableWidgetItem* item = SgContas->item(i + 1, c);
            return item ? item->text().trimmed() : QString();
        };
        const std::optional<Currency> acrescimo = centavosDoTexto(texto(cAcrescimo));
        const std::optional<Currency> desconto = centavosDoTexto(texto(cDesconto));
        if ((comAcrescimo && (!acrescimo || *acrescimo < Currency())) || !desconto || *desconto < Currency()) {
            erro = QStringLiteral("Valor inválido na parcela ") + p.documento + QLatin1Char('.');
            return false;
        }
        // The observation is kept whole: what does not fit the column is
        // refused here rather than cut without a word.
        if (texto(cObservacao).size() > TAMANHO_OBSERVACAO) {
            erro = mensagemObservacaoLonga(p.documento);
            return false;
        }
        if (comAcrescimo) p.acrescimo = *acrescimo;
        p.desconto = *desconto;
        p.observacao = texto(cObservacao);
    }
    return true;
}

void TFrmCdRecJuros::BtnMdExcluirClick() {
    // The rate and the fine as leaving their boxes makes them (the keys may
    // still be in one, pressed with Alt+T), so that what is computed is what
    // they show; a text that is no number is said, never taken for none.
    for (const auto& [caixa, nome] : {std::pair{EdtJuros, "Taxa de juros"}, std::pair{EdtMulta, "Multa"}}) {
        const std::optional<QString> t = taxaNormalizada(caixa->text());
        if (!t) {
            BtnMdSalvar->setEnabled(false);
            ui::aviso(QString::fromUtf8(nome) +
                          QStringLiteral(" inválida: digite um número, com a vírgula para as casas."),
                      QStringLiteral("Atenção"));
            caixa->setFocus();
            return;
        }
        caixa->setText(*t);
    }
    const Currency taxa = moedaDoTexto(EdtJuros->text()).value_or(Currency());
    const Currency multa = moedaDoTexto(EdtMulta->text()).value_or(Currency());
    BtnMdSalvar->setEnabled(false);
    if (!TCampoData::conferidas({{dtInicial, QStringLiteral("inicial")}, {dtFinal, QStringLiteral("final")}})) return;
    // The discount and the observation the operator typed stay as typed: the
    // grid is drawn again from the rows, so they are taken into them first
    // (a cell Salvar could not read is said, and the grid left as it is).
    if (QString erro; !lerGrade(erro, false)) {
        ui::aviso(erro, QStringLiteral("Atenção"));
        return;
    }
    try {
        calcularJurosDasParcelas(parcelas_, multa, taxa);
        taxaEMultaCalculadas_ = std::pair{EdtJuros->text(), EdtMulta->text()};
    } catch (const Excecao& e) {
        ui::aviso(e.mensagem(), QStringLiteral("Atenção"));
        EdtJuros->setFocus();
        EdtJuros->selectAll();
        return;
    } catch (const std::exception& e) {
        ui::erro(QStringLiteral("Não foi possível calcular os juros. Motivo: ") + QString::fromUtf8(e.what()));
        return;
    }
    mostrarLinhas();
    // A kept discount the new surcharge leaves beyond what the row owes is
    // said now, as when it is typed.
    QStringList alem;
    for (const TParcelaJuros& p : mostrarOQueOSalvarGrava(SgContas, parcelas_, true, LblTotal, LblValorTotal))
        if (descontoAlemDoDevido(p)) alem << mensagemDescontoAlemDoDevidoNaGrade(p);
    if (!alem.isEmpty()) ui::aviso(alem.join(QLatin1Char('\n')), QStringLiteral("Atenção"));
    Currency total;
    for (const TParcelaJuros& p : parcelas_) total += p.saldo;
    if (total.eZero()) {
        ui::informacao(QStringLiteral("Este cliente não possui parcelas vencidas!"));
        BtnMdSairClick();
        return;
    }
    BtnMdSalvar->setEnabled(true);
}

void TFrmCdRecJuros::BtnMdSalvarClick() {
    // In doubt, "Salvar" only looks the last save up again.
    if (emDuvida_) {
        resolverEmDuvida(db::prazoDaConsulta(conexao_), false);
        return;
    }
    if (!ui::pergunta(QStringLiteral("Tem certeza que deseja atualizar a(s) parcela(s)?"))) return;
    QString erro;
    if (!lerGrade(erro)) {
        ui::erro(erro);
        return;
    }
    const QDeadlineTimer prazo = db::prazoDaConsulta(conexao_);
    if (operacao_.vazia()) operacao_ = db::novaOperacao(QStringLiteral("JUROS"), 0, QString::number(cdPessoa_));
    int gravadas = 0;
    try {
        gravadas = gravarAcrescimosJuros(
            conexao_, cdPessoa_, parcelas_,
            [](const TParcelaJuros& p) {
                return ui::pergunta(perguntaAcrescimoExistente(p), QStringLiteral("Confirmação"), ui::Resposta::Sim);
            },
            &operacao_);
    } catch (const ErroCommitEmDuvida&) {
        emDuvida_ = true;
        momentoEmDuvida_ = MomentoDaEscrita::CommitSemResposta;
        clienteEmDuvida_ = cdPessoa_;
        QJsonObject dados;
        dados.insert(QStringLiteral("cdPessoa"), cdPessoa_);
        guardarEmDuvida(arquivoEmDuvida_, {operacao_, dados});
        resolverEmDuvida(prazo, false);
        return;
    } catch (const std::exception& e) {
        if (db::operacaoJaGravada(e)) {
            // An earlier attempt of this very save took.
            operacao_ = {};
            ui::informacao(QStringLiteral("Estes acréscimos já estavam gravados; nada foi gravado de novo."));
            BtnMdSairClick();
            return;
        }
        const auto* ex = dynamic_cast<const Excecao*>(&e);
        ui::erro(QStringLiteral("Não foi possivel salvar os dados!\rMotivo: ") +
                 (ex ? ex->mensagem() : QString::fromUtf8(e.what())));
        return;
    }
    operacao_ = {};
    // Every question answered No, or nothing computed nor changed: nothing
    // was written, and the screen stays with what it shows.
    if (gravadas == 0) {
        ui::informacao(QStringLiteral("Nenhuma parcela foi alterada."));
        return;
    }
    ui::informacao(QStringLiteral("Alteração Ok!"));
    BtnMdSairClick();
}

void TFrmCdRecJuros::BitBtn1Click() {
    try {
        // What Salvar would store (the grid as the operator left it), under
        // the rate and the fine it was computed with.
        QString erro;
        if (!lerGrade(erro)) {
            ui::erro(erro);
            return;
        }
        TFrmRelRecJuros r(conexao_);
        const auto [taxa, multa] =
            taxaEMultaCalculadas_.value_or(std::pair{EdtJuros->text(), EdtMulta->text()});
        r.preencher(EdtCliente->text(), taxa, multa, dtDataBase->date(), parcelas_);
        rel::saidaRelatorio().visualizar(r.gerar());
    } catch (const std::exception& e) {
        const auto* ex = dynamic_cast<const Excecao*>(&e);
        ui::erro(QStringLiteral("Não foi possível imprimir essa simulação! Motivo: ") +
                 (ex ? ex->mensagem() : QString::fromUtf8(e.what())));
    }
}

void TFrmCdRecJuros::BtnMdSairClick() {
    if (aoSair) aoSair();
    done(QDialog::Rejected);
}
