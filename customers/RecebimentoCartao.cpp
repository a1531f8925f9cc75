/*
 * Shows the card part of a settlement as an editable grid of instalments and stores it as a
 * receivable at most once, even when a commit gets no answer. A change of company, card, type or
 * count leads to montarGrade, and F2 reads the grid back, checks it and calls
 * gravarRecebimentoCartao under an operation key. That key is handed to the caller's guardarChave
 * before the write, and a commit in doubt is also kept in a pending file. While emDuvida_ is set,
 * F2 looks the old write up instead of writing; once lancado_ is set, nothing more is written.
 * GeraReceberCartao runs the dialog and returns what became of the receivable.
 */
#include "customers/RecebimentoCartao.h"

#include "core/EscritaEmDuvida.h"
#include "core/Funcoes.h"
#include "payment/DialogoTender.h"
#include "platform/Excecao.h"
#include "platform/ui/Mensagem.h"
#include "platform/money/TextoDecimal.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString v00(Currency v) { return decimal::formatarMoeda(v); }

}  // namespace

TFrmRecebimentoCartao::TFrmRecebimentoCartao(db::Conexao& conexao, Currency valor, const QString& lancamento,
                                             const QDate& dataNegocio, const QString& codigoOperador, QWidget* pai,
                                             const QString& pasta, const db::Operacao& operacao,
                                             std::function<bool(const db::Operacao&)> guardarChave)
    : QDialog(pai), conexao_(conexao), valor_(valor), dataNegocio_(dataNegocio), codigoOperador_(codigoOperador),
      arquivoEmDuvida_(arquivoDePendencia(pasta, nomeArquivoEmDuvida())) {
    setObjectName(QStringLiteral("FrmRecebimentoCartao"));
    setWindowTitle(QStringLiteral("Recebimento em cartão"));
    // The title bar gets no close button; the ways out without storing lead through reject, which
    // asks first.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Cut once here, because the documents, the stored launch and the comparison with a pending
    // receivable must all use the same text.
    vLancamento = lancamento.left(12);

    cbxAdm = new QComboBox(this);
    cbxAdm->setObjectName(QStringLiteral("cbxAdm"));
    cbxAdm->setToolTip(QStringLiteral("Nome da administradora do cartão"));
    CbxPessoa = new QComboBox(this);
    CbxPessoa->setObjectName(QStringLiteral("CbxPessoa"));
    CbxTipo = new QComboBox(this);
    CbxTipo->setObjectName(QStringLiteral("CbxTipo"));
    CbxTipo->setToolTip(QStringLiteral("Escolha o tipo do cartão"));
    CbxTipo->addItems({QStringLiteral("Crédito Vencimento"), QStringLiteral("Débito"), QStringLiteral("Parc. Loja"),
                       QStringLiteral("Parc. ADM")});
    // No type is chosen at first, so the operator has to pick one: the type decides the fee, the
    // dates and the number of rows, and F2 refuses to go on without it.
    CbxTipo->setCurrentIndex(-1);
    CbxParcelas = new QComboBox(this);
    CbxParcelas->setObjectName(QStringLiteral("CbxParcelas"));
    CbxParcelas->setToolTip(QStringLiteral("Quantidade de parcelas"));
    // The items run from 1 without gaps because montarGrade takes the count from the position,
    // index plus one, and not from the text.
    for (int i = 1; i <= 12; ++i) CbxParcelas->addItem(QString::number(i));
    CbxParcelas->setEnabled(false);
    SgParcelas = new QTableWidget(1, 4, this);
    SgParcelas->setObjectName(QStringLiteral("SgParcelas"));
    SgParcelas->horizontalHeader()->hide();
    SgParcelas->verticalHeader()->hide();
    lblValor = new QLabel(v00(valor), this);
    lblValor->setObjectName(QStringLiteral("lblValor"));
    BtnConfirmar = new QPushButton(QStringLiteral("F2 Con&firmar"), this);
    BtnConfirmar->setObjectName(QStringLiteral("BtnConfirmar"));
    BtnConfirmar->setToolTip(QStringLiteral("Confirma este lançamento"));
    // Without this, Enter pressed while editing could press the button and store the receivable.
    BtnConfirmar->setAutoDefault(false);
    BtnCancelar = new QPushButton(QStringLiteral("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    BtnCancelar->setToolTip(QStringLiteral("Sai sem lançar: a parte em cartão fica pendente"));
    BtnCancelar->setAutoDefault(false);

    auto* grade = new QGridLayout;
    grade->addWidget(new QLabel(QStringLiteral("Administradora | Código"), this), 0, 0);
    grade->addWidget(cbxAdm, 0, 1);
    grade->addWidget(new QLabel(QStringLiteral("Cartão | Código"), this), 1, 0);
    grade->addWidget(CbxPessoa, 1, 1);
    grade->addWidget(new QLabel(QStringLiteral("Tipo"), this), 2, 0);
    grade->addWidget(CbxTipo, 2, 1);
    grade->addWidget(new QLabel(QStringLiteral("Parcelas"), this), 3, 0);
    grade->addWidget(CbxParcelas, 3, 1);
    grade->addWidget(new QLabel(QStringLiteral("Valor"), this), 4, 0);
    grade->addWidget(lblValor, 4, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(BtnConfirmar);
    botoes->addWidget(BtnCancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(grade);
    tudo->addWidget(SgParcelas);
    tudo->addLayout(botoes);

    auto* confirmar = new QAction(QStringLiteral("Confirmar"), this);
    confirmar->setShortcut(Qt::Key_F2);
    confirmar->setShortcutContext(Qt::WindowShortcut);
    addAction(confirmar);
    connect(confirmar, &QAction::triggered, this, [this] { BtnConfirmarClick(); });
    connect(BtnConfirmar, &QPushButton::clicked, this, [this] { BtnConfirmarClick(); });
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { reject(); });

    // The code travels inside the item's text after the bar, and codigoSelecionado reads it back
    // from there, so both must keep the same layout.
    for (const auto& [nome, codigo] : lerAdministradorasCartao(conexao_))
        cbxAdm->addItem(nome + QStringLiteral(" | ") + QString::number(codigo));
    if (cbxAdm->count() > 0) cbxAdm->setCurrentIndex(0);
    preencherCartoes();
    // Connected after the first fill, so that filling the lists does not run the handlers on a
    // form half set up.
    connect(cbxAdm, &QComboBox::currentIndexChanged, this, [this] { preencherCartoes(); });
    connect(CbxPessoa, &QComboBox::currentIndexChanged, this, [this] { tipoMudou(); });
    connect(CbxTipo, &QComboBox::currentIndexChanged, this, [this] { tipoMudou(); });
    connect(CbxParcelas, &QComboBox::currentIndexChanged, this, [this] { montarGrade(); });
    montarGrade();
    CbxPessoa->setFocus();

    // A receivable left in doubt is settled before anything else; whether it
    // is this one is known by the key this one is stored under.
    if (!operacao.vazia()) {
        // Set before the pending file is looked up: resolverEmDuvida compares with chaveGuardada_
        // and may call guardarChave_ at once. The function is copied here because usarOperacao
        // still receives the original below.
        guardarChave_ = guardarChave;
        chaveGuardada_ = operacao.chave;
    }
    // A pending file puts the form back into the doubt an earlier one ended in. operacao_ now
    // holds that write's key, not the one passed in, until the look-up has answered.
    if (std::optional<TEscritaPendente> p = lerPendencia(arquivoEmDuvida_)) {
        operacao_ = p->operacao;
        chaveEmDuvida_ = p->operacao.chave;
        emDuvida_ = true;
        momentoEmDuvida_ = p->momento;
        // An amount that cannot be read counts as zero, so opening the form does not fail on it;
        // when a kept key is there, the key and not the amount decides whose receivable it is.
        valorEmDuvida_ = Currency::deTexto(p->dados.value(QStringLiteral("valor")).toString()).value_or(Currency());
        lancamentoEmDuvida_ = p->dados.value(QStringLiteral("lancamento")).toString();
        resolverEmDuvida(db::prazoDaConsulta(conexao_), true);
    }
    // Skipped when the look-up found this receivable stored, since its key has then served and the
    // form is about to close.
    if (!lancado_) usarOperacao(operacao, std::move(guardarChave));
}

QString TFrmRecebimentoCartao::oRecebimento(Currency valor, const QString& lancamento) const {
    return QStringLiteral("o recebimento em cartão de R$ ") + v00(valor) + QStringLiteral(" do lançamento ") +
           lancamento;
}

// Looks up the write held in operacao_ and returns false only while it stays in doubt. Found
// missing, it leaves the form ready for F2; found stored, it closes the form if the receivable is
// this one and otherwise lets the operator go on. `aoAbrir` tells the constructor's call from F2.
bool TFrmRecebimentoCartao::resolverEmDuvida(QDeadlineTimer prazo, bool aoAbrir) {
    const QString oQue = oRecebimento(valorEmDuvida_, lancamentoEmDuvida_);
    const db::SituacaoOperacao s = consultarEscrita(conexao_, operacao_, prazo);
    // Neither emDuvida_ nor the pending file changes here, so the next F2 or the next opening of
    // the form asks again.
    if (s == db::SituacaoOperacao::EmDuvida) {
        ui::mostrar({mensagemEscritaEmDuvida(oQue, QStringLiteral("foi gravado")), QStringLiteral("Aviso"),
                     ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
        return false;
    }
    emDuvida_ = false;
    apagarPendencia(arquivoEmDuvida_);
    // The one this form is for, or another one left by an earlier form.
    const bool esteMesmo = duvidaEDesteRecebivel();
    if (s == db::SituacaoOperacao::NaoGravada) {
        // Another receivable's key must not be used for this one. With operacao_ empty,
        // usarOperacao puts in the caller's key when the form is opening, and otherwise
        // BtnConfirmarClick makes a new one.
        if (!esteMesmo) operacao_ = {};
        // Tried again under the key the look-up left (a new one when it
        // claimed the first): kept by whoever keeps it before F2 (a failure
        // here is told by F2, which tries again).
        else levarChave();
        ui::mostrar({mensagemEscritaNaoGravada(oQue, QStringLiteral("foi gravado"),
                                               esteMesmo ? QStringLiteral("Pressione F2 para gravar novamente.")
                                                         : QString(),
                                               momentoEmDuvida_),
                     QStringLiteral("Aviso"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
        return true;
    }
    operacao_ = {};
    if (!esteMesmo || aoAbrir) {
        ui::mostrar({mensagemPendenteGravada(oQue, QStringLiteral("foi gravado")), QStringLiteral("Informação"),
                     ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
        if (!esteMesmo) return true;
        lancado_ = true;
        // At opening, exec has not started yet, and an accept made directly would be undone when
        // exec shows the dialog. Queued, it runs in exec's event loop and closes the form there.
        QMetaObject::invokeMethod(this, &QDialog::accept, Qt::QueuedConnection);
        return true;
    }
    // Reached when F2 settles a doubt about this receivable: for the operator it is the ordinary
    // success of the confirmation.
    lancado_ = true;
    ui::mostrar({QStringLiteral("Lançamento realizado com sucesso!"), QStringLiteral("Informação"),
                 ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
    accept();
    return true;
}

// Tells whether the doubt is about the receivable this form is for. A commit that went unanswered
// in this form settles it; otherwise the kept key decides, and launch with amount serves only when
// the caller keeps no key. By key, two receivables of 50.00 for one launch are told apart, which
// launch and amount cannot do. chaveEmDuvida_ is compared, not operacao_, because the look-up may
// have put a new key into operacao_.
bool TFrmRecebimentoCartao::duvidaEDesteRecebivel() const {
    return duvidaDesteForm_ || (!chaveGuardada_.isEmpty()
                                    ? chaveEmDuvida_ == chaveGuardada_
                                    : lancamentoEmDuvida_ == vLancamento && valorEmDuvida_ == valor_);
}

// The order matters: stored wins over everything, and a doubt about another receivable does not
// count here, so this one is then reported as not stored.
SituacaoRecebivel TFrmRecebimentoCartao::situacao() const {
    if (lancado_) return SituacaoRecebivel::Gravado;
    if (emDuvida_ && duvidaEDesteRecebivel()) return SituacaoRecebivel::EmDuvida;
    return SituacaoRecebivel::NaoGravado;
}

// Returns the number after the bar, 12 for "NOME | 12". Nothing selected, or text that is no
// number, gives 0, which the callers take as no choice.
int TFrmRecebimentoCartao::codigoSelecionado(QComboBox* c) const {
    if (c->currentIndex() < 0) return 0;
    return pegaCampoDelimitado(c->currentText(), QStringLiteral("|"), 2).toInt();
}

void TFrmRecebimentoCartao::preencherCartoes() {
    // Clearing and filling the list would signal index changes and run tipoMudou in between;
    // blocked, it runs once, at the end, with no card chosen.
    const QSignalBlocker b(CbxPessoa);
    CbxPessoa->clear();
    const int adm = codigoSelecionado(cbxAdm);
    // A failure to read (the server out of reach) is told, never thrown
    // through Qt's event loop; the list stays empty.
    try {
        if (adm > 0)
            for (const auto& [nome, codigo] : lerCartoesDaAdministradora(conexao_, adm))
                CbxPessoa->addItem(nome + QStringLiteral(" | ") + QString::number(codigo));
    } catch (const std::exception& e) {
        CbxPessoa->clear();
        ui::erro(mensagemDe(e));
    }
    CbxPessoa->setCurrentIndex(-1);
    tipoMudou();
}

// Runs on a change of card as well as of type, because the fee depends on both. It also sets the
// count anew and rebuilds the grid, so documents, amounts and dates typed before are replaced by a
// fresh proposal.
void TFrmRecebimentoCartao::tipoMudou() {
    const int tipo = CbxTipo->currentIndex();
    {
        // Keeps the count's own signal from rebuilding the grid here; montarGrade is called once
        // below, after the fee is known.
        const QSignalBlocker b(CbxParcelas);
        if (tipo == 0 || tipo == 1 || tipo == 3) {
            CbxParcelas->setCurrentIndex(0);
            CbxParcelas->setEnabled(false);
        } else {
            CbxParcelas->setEnabled(true);
            // Parc. Loja starts without a count, so the operator must give one; having no type at
            // all takes this branch too.
            CbxParcelas->setCurrentIndex(-1);
        }
    }
    const int cartao = codigoSelecionado(CbxPessoa);
    try {
        // The percentage is kept for F2, which does not read it again. Without both a type and a
        // card it is 0, and BtnConfirmarClick refuses that state.
        vtx_Cartao =
            tipo >= 0 && cartao > 0 ? lerTaxaCartao(conexao_, cartao, static_cast<TipoCartaoReceber>(tipo)) : 0;
    } catch (const std::exception& e) {
        // The fee unread (the server out of reach): no type stays chosen, so
        // that nothing is stored with the fee of the type chosen before;
        // told, never thrown through Qt's event loop.
        {
            const QSignalBlocker b(CbxTipo);
            CbxTipo->setCurrentIndex(-1);
        }
        vtx_Cartao = 0;
        montarGrade();
        ui::erro(mensagemDe(e));
        return;
    }
    montarGrade();
}

// Rebuilds the grid from a new proposal; edits in the old cells are lost. Without a type only the
// title row remains, and with Parc. Loja and no count chosen the index -1 gives a quantity of 0,
// so there are no rows either.
void TFrmRecebimentoCartao::montarGrade() {
    const int tipo = CbxTipo->currentIndex();
    const QList<TParcelaCartao> parcelas =
        tipo < 0 ? QList<TParcelaCartao>()
                 : proporParcelasCartao(vLancamento, valor_, static_cast<TipoCartaoReceber>(tipo),
                                        CbxParcelas->currentIndex() + 1, dataNegocio_);
    // The titles go with the cells and are set again below. They take row 0 because the table's
    // own headers are hidden, so the first instalment sits in row 1, where parcelasDaGrade starts
    // reading.
    SgParcelas->clear();
    SgParcelas->setRowCount(1 + static_cast<int>(parcelas.size()));
    const QStringList titulos{QStringLiteral("Parcela"), QStringLiteral("Documento"), QStringLiteral("Valor"),
                              QStringLiteral("Vencimento")};
    for (int c = 0; c < 4; ++c) {
        auto* item = new QTableWidgetItem(titulos.at(c));
        item->setFlags(Qt::ItemIsEnabled);
        SgParcelas->setItem(0, c, item);
    }
    for (int i = 0; i < parcelas.size(); ++i) {
        const TParcelaCartao& p = parcelas.at(i);
        auto* numero = new QTableWidgetItem(QString::number(p.numero));
        // The number may be selected but not edited: it is stored as the instalment's number. The
        // other three columns keep the default flags and can be typed over.
        numero->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
        SgParcelas->setItem(i + 1, 0, numero);
        SgParcelas->setItem(i + 1, 1, new QTableWidgetItem(p.documento));
        SgParcelas->setItem(i + 1, 2, new QTableWidgetItem(v00(p.valor)));
        SgParcelas->setItem(i + 1, 3, new QTableWidgetItem(p.vencimento.toString(QStringLiteral("dd/MM/yyyy"))));
    }
}

// Reads the rows back as typed and stops at the first bad cell, with its text in `erro` and an
// empty list. `erro` is left alone on success, so it must come in empty, and the caller must look
// at it before the list. Order, duplicates and the total are left to validarParcelasCartao.
QList<TParcelaCartao> TFrmRecebimentoCartao::parcelasDaGrade(QString& erro) const {
    QList<TParcelaCartao> r;
    auto texto = [this](int l, int c) {
        // A cell may have no item; it then reads as empty text.
        const QTableWidgetItem* i = SgParcelas->item(l, c);
        return i ? i->text().trimmed() : QString();
    };
    for (int l = 1; l < SgParcelas->rowCount(); ++l) {
        TParcelaCartao p;
        p.numero = texto(l, 0).toInt();
        p.documento = texto(l, 1);
        // At the cent on the typed digits, as every amount the operator
        // types (a receivable is never a fraction of a cent).
        const std::optional<Currency> valor = TDialogoTender::lerValorNoCentavo(texto(l, 2));
        p.valor = valor.value_or(Currency());
        if (!valor) {
            erro = QStringLiteral("'") + texto(l, 2) + QStringLiteral("' não é um valor válido!");
            return {};
        }
        // The format is the one montarGrade writes, and the date must exist: "31/02/2025" is
        // refused.
        p.vencimento = QDate::fromString(texto(l, 3), QStringLiteral("dd/MM/yyyy"));
        if (!p.vencimento.isValid()) {
            erro = QStringLiteral("'") + texto(l, 3) + QStringLiteral("' não é uma data válida!");
            return {};
        }
        r << p;
    }
    return r;
}

// Gives the form the key the caller holds for this receivable and the function that keeps a
// changed key. The caller's key goes into operacao_ only when no other is in use there.
void TFrmRecebimentoCartao::usarOperacao(const db::Operacao& operacao,
                                         std::function<bool(const db::Operacao&)> guardarChave) {
    if (operacao.vazia()) return;
    guardarChave_ = std::move(guardarChave);
    chaveGuardada_ = operacao.chave;
    // A receivable of its own file (in doubt, or found not stored and to be
    // tried again under the key its look-up left) keeps that key.
    if (emDuvida_) return;
    if (operacao_.vazia()) operacao_ = operacao;
    else levarChave();
}

// Hands the current key to the caller when it differs from the one last kept. True also means
// there was nothing to hand over. chaveGuardada_ moves only after the caller has kept the key, so
// a failure is tried again at the next F2.
bool TFrmRecebimentoCartao::levarChave() {
    if (!guardarChave_ || operacao_.vazia() || operacao_.chave == chaveGuardada_) return true;
    if (!guardarChave_(operacao_)) return false;
    chaveGuardada_ = operacao_.chave;
    return true;
}

void TFrmRecebimentoCartao::BtnConfirmarClick() {
    // The accept queued at opening leaves a moment in which F2 can still arrive; the receivable
    // must not be stored a second time then.
    if (lancado_) return;
    // In doubt, F2 only looks the receivable up again.
    if (emDuvida_) {
        resolverEmDuvida(db::prazoDaConsulta(conexao_), false);
        return;
    }
    if (codigoSelecionado(CbxPessoa) <= 0 || CbxTipo->currentIndex() < 0) {
        ui::mostrar({QStringLiteral("Campos obrigatórios não preenchidos!"), QStringLiteral("Aviso"), ui::Icone::Aviso,
                     ui::Botoes::Ok, ui::Resposta::Ok});
        SgParcelas->setFocus();
        return;
    }
    // Checked before the grid is read: with no count there are no rows, and the check of the total
    // would complain about the sum instead of the missing count.
    if (CbxTipo->currentIndex() == static_cast<int>(TipoCartaoReceber::ParcelaLoja) && CbxParcelas->currentIndex() < 0) {
        ui::mostrar({QStringLiteral("Informe a quantidade de parcelas!"), QStringLiteral("Aviso"), ui::Icone::Aviso,
                     ui::Botoes::Ok, ui::Resposta::Ok});
        CbxParcelas->setFocus();
        return;
    }
    QString erro;
    TRecebimentoCartao r;
    r.parcelas = parcelasDaGrade(erro);
    // gravarRecebimentoCartao makes this check as well; here it lets the operator correct the grid
    // before a key is made or kept.
    if (erro.isEmpty()) erro = validarParcelasCartao(r.parcelas, valor_);
    if (!erro.isEmpty()) {
        ui::mostrar({erro, QStringLiteral("Aviso"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
        SgParcelas->setFocus();
        return;
    }
    r.lancamento = vLancamento;
    r.cdCartao = codigoSelecionado(CbxPessoa);
    r.tipo = static_cast<TipoCartaoReceber>(CbxTipo->currentIndex());
    r.valor = valor_;
    r.taxa = vtx_Cartao;
    r.codigoOperador = codigoOperador_;
    r.dataNegocio = dataNegocio_;
    // Taken before the write, so the time the write uses up counts against the look-up that may
    // follow it.
    const QDeadlineTimer prazo = db::prazoDaConsulta(conexao_);
    // An attempt that failed leaves its key in operacao_, and the next F2 uses it again. If the
    // earlier attempt did take after all, the repeated key is recognised instead of a second
    // receivable being stored.
    if (operacao_.vazia()) operacao_ = db::novaOperacao(QStringLiteral("RECEBIVEL"), 0, vLancamento);
    // The key must be kept before the write. Stored under a key the caller does not hold, the
    // receivable could not be recognised later as this one.
    if (!levarChave()) {
        ui::mostrar({QStringLiteral("O recebimento em cartão não foi gravado: não foi possível guardar a chave com que "
                                    "ele seria gravado no arquivo da baixa. Verifique a pasta do caixa e tente "
                                    "novamente."),
                     QStringLiteral("Erro"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
        return;
    }
    try {
        gravarRecebimentoCartao(conexao_, r, &operacao_);
    } catch (const ErroCommitEmDuvida&) {
        emDuvida_ = true;
        // The key is noted apart from operacao_ before the look-up, which may replace it there;
        // duvidaEDesteRecebivel and the messages rely on the values set here.
        chaveEmDuvida_ = operacao_.chave;
        duvidaDesteForm_ = true;
        momentoEmDuvida_ = MomentoDaEscrita::CommitSemResposta;
        valorEmDuvida_ = valor_;
        lancamentoEmDuvida_ = vLancamento;
        QJsonObject dados;
        dados.insert(QStringLiteral("valor"), valor_.formatar(4));
        dados.insert(QStringLiteral("lancamento"), vLancamento);
        // Written before the look-up, so the doubt outlives this form if no answer comes;
        // resolverEmDuvida deletes the file as soon as there is one.
        guardarEmDuvida(arquivoEmDuvida_, {operacao_, dados});
        resolverEmDuvida(prazo, false);
        return;
    } catch (const std::exception& e) {
        if (db::operacaoJaGravada(e)) {
            // An earlier attempt of this very receivable took.
            operacao_ = {};
            lancado_ = true;
            ui::mostrar({QStringLiteral("Este recebimento em cartão já estava gravado; nada foi gravado de novo."),
                         QStringLiteral("Informação"), ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
            accept();
            return;
        }
        // An Excecao carries its message as a QString; other exceptions give theirs as bytes, read
        // as UTF-8.
        const QString motivo =
            dynamic_cast<const Excecao*>(&e) ? static_cast<const Excecao&>(e).mensagem() : QString::fromUtf8(e.what());
        ui::mostrar({QStringLiteral("Não foi possível salvar os dados, tente novamente!\rMotivo: ") + motivo,
                     QStringLiteral("Erro"), ui::Icone::Erro, ui::Botoes::Ok, ui::Resposta::Ok});
        return;
    }
    operacao_ = {};
    lancado_ = true;
    ui::mostrar({QStringLiteral("Lançamento realizado com sucesso!"), QStringLiteral("Informação"),
                 ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
    accept();
}

// Cancel comes through here, and so does Esc, which QDialog maps to reject. After storing it
// closes without a question; before that the operator is told whether the receivable is in doubt
// or merely pending, and a refusal keeps the form open.
void TFrmRecebimentoCartao::reject() {
    if (lancado_) {
        QDialog::reject();
        return;
    }
    const QString texto =
        emDuvida_ ? QString(mensagemEscritaEmDuvida(oRecebimento(valorEmDuvida_, lancamentoEmDuvida_),
                                                    QStringLiteral("foi gravado")) +
                            QStringLiteral("\rEle será conferido quando o recebimento em cartão for aberto de novo. "
                                           "Deseja sair assim mesmo?"))
                  : QString(QStringLiteral("O recebimento em cartão de R$ ") + v00(valor_) +
                            QStringLiteral(" do lançamento ") + vLancamento +
                            QStringLiteral(" não foi lançado e ficará pendente.\rDeseja sair assim mesmo?"));
    if (ui::pergunta(texto, QStringLiteral("Confirmação"))) QDialog::reject();
}

SituacaoRecebivel GeraReceberCartao(db::Conexao& conexao, Currency valor, const QString& lancamento,
                                    const QDate& dataNegocio, const QString& codigoOperador, QWidget* pai,
                                    const db::Operacao& operacao,
                                    const std::function<bool(const db::Operacao&)>& guardarChave) {
    TFrmRecebimentoCartao f(conexao, valor, lancamento, dataNegocio, codigoOperador, pai, QString(), operacao,
                            guardarChave);
    f.exec();
    // The answer comes from the form's state and not from the result of exec, because leaving by
    // Cancel can mean either not stored or in doubt.
    return f.situacao();
}
