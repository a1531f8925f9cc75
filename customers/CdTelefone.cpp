#include "customers/CdTelefone.h"
#include "customers/CadastroTelefone.h"
#include "customers/RespostaDaConsulta.h"

#include "core/EscritaEmDuvida.h"
#include "core/FuncoesFormulario.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/ui/Mensagem.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>

namespace {
QString cdClienteTelefone;
QString nmClienteTelefone;
} // namespace

void FormQueChamamouC(const QString& codigo) { cdClienteTelefone = codigo.left(8); }
void FormQueChamamouN(const QString& nome) { nmClienteTelefone = nome.left(40); }

TFrmCdTelefone::TFrmCdTelefone(db::Conexao& conexao, QWidget* pai, const QString& pasta)
    : TFrmMdCadastro(pai), conexao_(conexao), pasta_(pasta) {
    setWindowTitle(QStringLiteral("Cadastro de Telefones"));
    // "&Excluir" keeps the dialog open, whatever the answer; "&Cancelar" ends it.
    excluirEncerra = false;
    BtnMdPrimeiro->hide();
    BtnMdUltimo->hide();
    BtnMdImprimir->hide();
    CmbConsulta->hide();
    LblCmbConsulta->setText(QStringLiteral("Código"));
    LblMdConsulta->setText(QStringLiteral("Nome"));
    EdtConsulta->setReadOnly(true);
    EdtCdPessoa = new QLineEdit(PnlMdConsulta);
    EdtCdPessoa->setObjectName(QStringLiteral("EdtCdPessoa"));
    EdtCdPessoa->setReadOnly(true);
    PnlMdConsulta->layout()->addWidget(EdtCdPessoa);

    auto* g = new QGridLayout(TBSheetMdCadastroDados);
    auto campo = [&](int linha, const QString& rotulo, const char* nome, int tamanho) {
        auto* e = new QLineEdit(TBSheetMdCadastroDados);
        e->setObjectName(QString::fromLatin1(nome));
        if (tamanho > 0) e->setMaxLength(tamanho);
        g->addWidget(new QLabel(rotulo, TBSheetMdCadastroDados), linha, 0);
        g->addWidget(e, linha, 1);
        return e;
    };
    EdtCodigo = campo(0, QStringLiteral("Código"), "EdtCodigo", 0);
    EdtNome = campo(1, QStringLiteral("Nome"), "EdtNome", 0);
    EdtTelefone = campo(2, QStringLiteral("Telefone"), "EdtTelefone", TAMANHO_NUMERO_TELEFONE);
    EdtRamal = campo(3, QStringLiteral("Ramal"), "EdtRamal", 4);
    EdtTipo = campo(4, QStringLiteral("Tipo"), "EdtTipo", 20);
    EdtCodigo->setReadOnly(true);
    EdtNome->setReadOnly(true);
    marcarObrigatorio(EdtTelefone);
    EdtTelefone->installEventFilter(this);
    bloquearCamposTelefone();
    // A telephone of this customer left in doubt by an earlier opening: its
    // key carried over, so the repeat settles it as this form would.
    const int cliente = cdClienteTelefone.trimmed().toInt();
    const std::optional<TPendenciaCadastro> p =
        cliente > 0 ? TPendenciasCadastro(pasta_).ler(QStringLiteral("TELEFONE"), cliente) : std::nullopt;
    if (p && p->cdPessoa == cliente) {
        inclusao_ = p->operacao;
        inclusaoEmDuvida_ = true;
        inclusaoOQue_ = p->oQue;
    }
}

void TFrmCdTelefone::showEvent(QShowEvent* evento) {
    TFrmMdCadastro::showEvent(evento);
    FormActivate();
}

bool TFrmCdTelefone::lerAntesDeAbrir() {
    // Read before the form is shown, never inside its show event: a failure
    // there would cross Qt's event loop. Told, the form does not open.
    try {
        carregarTelefones();
        return true;
    } catch (const std::exception& e) {
        ui::erro(QStringLiteral("Não foi possível abrir os telefones do cliente: ") + mensagemDe(e));
        return false;
    }
}

void TFrmCdTelefone::FormActivate() {
    // The list was read before the form was shown (`lerAntesDeAbrir`).
    for (QPushButton* b : {BtnMdNovo, BtnMdSalvar, BtnMdExcluir, BtnMdCancelar, BtnMdAlterar}) b->setEnabled(false);
    PgCtrolMdCadastro->setTabVisible(PgCtrolMdCadastro->indexOf(TBSheetMdCdRelatorio), false);
    mostrarAba(TBSheetMdCadastroConsulta);
}

void TFrmCdTelefone::carregarTelefones() {
    EdtCdPessoa->setText(cdClienteTelefone);
    EdtConsulta->setText(nmClienteTelefone);
    EdtCodigo->setText(cdClienteTelefone);
    EdtNome->setText(nmClienteTelefone);
    bool ok = false;
    const int cd = cdClienteTelefone.trimmed().toInt(&ok);
    telefones_ = ok ? listarTelefones(conexao_, cd) : std::vector<TTelefoneCliente>();
    ADOQryConsulta->clear();
    ADOQryConsulta->setHorizontalHeaderLabels({QStringLiteral("Número"), QStringLiteral("Ramal"), QStringLiteral("Tipo")});
    for (const TTelefoneCliente& t : telefones_)
        ADOQryConsulta->appendRow({new QStandardItem(t.numero), new QStandardItem(t.ramal), new QStandardItem(t.tipo)});
    irParaLinha(0);
}

bool TFrmCdTelefone::lerTelefonesOuEsvaziar() {
    // A failed read leaves none of the telephones read before: not on the
    // grid, not on the data tab, not for an alteration or deletion to rest on.
    const auto lidos = respostaOuTelaVazia(
        [this] {
            carregarTelefones();
            return true;
        },
        [this] {
            telefones_.clear();
            ADOQryConsulta->removeRows(0, ADOQryConsulta->rowCount());
            mostrarTelefone();
        });
    return lidos.has_value();
}

void TFrmCdTelefone::mostrarTelefone() {
    EdtCodigo->setText(cdClienteTelefone);
    EdtNome->setText(nmClienteTelefone);
    const int l = linhaAtual();
    const bool tem = l >= 0 && l < static_cast<int>(telefones_.size());
    EdtTelefone->setText(tem ? telefones_[static_cast<std::size_t>(l)].numero : QString());
    EdtRamal->setText(tem ? telefones_[static_cast<std::size_t>(l)].ramal : QString());
    EdtTipo->setText(tem ? telefones_[static_cast<std::size_t>(l)].tipo : QString());
}

void TFrmCdTelefone::liberarCamposTelefone() {
    for (QLineEdit* e : {EdtRamal, EdtTelefone, EdtTipo}) e->setReadOnly(false);
}

void TFrmCdTelefone::bloquearCamposTelefone() {
    for (QLineEdit* e : {EdtRamal, EdtTelefone, EdtTipo}) e->setReadOnly(true);
}

void TFrmCdTelefone::PgCtrolMdCadastroChange() {
    TFrmMdCadastro::PgCtrolMdCadastroChange();
    if (PgCtrolMdCadastro->currentWidget() == TBSheetMdCadastroConsulta) {
        lerTelefonesOuEsvaziar();
        for (QPushButton* b : {BtnMdNovo, BtnMdSalvar, BtnMdAlterar, BtnMdExcluir, BtnMdCancelar}) b->setEnabled(false);
    } else if (PgCtrolMdCadastro->currentWidget() == TBSheetMdCadastroDados) {
        mostrarTelefone();
        bloquearCamposTelefone();
        TrataBotoesPadrao(Tstatus::Padrao);
        definirStatus({Tstatus::Padrao});
    }
}

void TFrmCdTelefone::DBGrid1DblClick() {
    mostrarTelefone();
    mostrarAba(TBSheetMdCadastroDados);
    bloquearCamposTelefone();
    TrataBotoesPadrao(Tstatus::Padrao);
    definirStatus({Tstatus::Padrao});
}

void TFrmCdTelefone::BtnMdProximoClick() {
    TFrmMdCadastro::BtnMdProximoClick();
    mostrarTelefone();
}

void TFrmCdTelefone::BtnMdAnteriorClick() {
    TFrmMdCadastro::BtnMdAnteriorClick();
    mostrarTelefone();
}

void TFrmCdTelefone::BtnMdAlterarClick() {
    TFrmMdCadastro::BtnMdAlterarClick();
    alteracao_ = db::Operacao();   // a new alteration is a new write
    liberarCamposTelefone();
}

void TFrmCdTelefone::BtnMdCancelarClick() {
    TFrmMdCadastro::BtnMdCancelarClick();
    bloquearCamposTelefone();
    mostrarTelefone();
}

void TFrmCdTelefone::BtnMdNovoClick() {
    TFrmMdCadastro::BtnMdNovoClick();
    // A new telephone is a new inclusion, unless the last one is still in doubt.
    if (!inclusaoEmDuvida_) inclusao_ = db::Operacao();
    for (QLineEdit* e : {EdtTelefone, EdtRamal, EdtTipo}) e->clear();
    liberarCamposTelefone();
    EdtTelefone->setFocus();
}

void TFrmCdTelefone::BtnMdSalvarClick() {
    TFrmMdCadastro::BtnMdSalvarClick();
    if (!verificarCamposObrigatorios(TBSheetMdCadastroDados)) return;
    TTelefoneCliente t;
    t.cdPessoa = cdClienteTelefone.trimmed().toInt();
    t.numero = EdtTelefone->text().trimmed();
    t.ramal = EdtRamal->text();
    t.tipo = EdtTipo->text();
    // The telephone stored, found again in the list read after the save.
    int gravado = 0;
    if (Status() == TipoStatus{Tstatus::Novo}) {
        using S = TInclusaoCliente::Situacao;
        TInclusaoCliente r;
        bool resolvida = true;
        try {
            // The same key on every retry of this telephone until it is settled.
            r = incluirTelefone(conexao_, t, inclusao_);
        } catch (const std::exception&) {
            r.situacao = S::NaoGravada;
            resolvida = false;   // an earlier attempt still in doubt stays so
        }
        // What the key stored is named as it was first saved.
        const QString oQue =
            inclusaoEmDuvida_ ? inclusaoOQue_ : QStringLiteral("a inclusão do telefone ") + t.numero;
        const TPendenciasCadastro pendencias(pasta_);
        if (r.situacao == S::EmDuvida && !inclusaoEmDuvida_) {
            inclusaoEmDuvida_ = true;
            inclusaoOQue_ = oQue;
            pendencias.guardar({inclusao_, oQue, nmClienteTelefone, t.cdPessoa}, true);
        } else if (r.situacao != S::EmDuvida && resolvida && inclusaoEmDuvida_) {
            inclusaoEmDuvida_ = false;
            inclusaoOQue_.clear();
            pendencias.apagar(QStringLiteral("TELEFONE"), t.cdPessoa);
        }
        if (!resolvida && inclusaoEmDuvida_) {
            // Failed with the first still in doubt: its key and the typing stay.
            ui::erro(mensagemEscritaEmDuvida(oQue, QStringLiteral("foi gravada")));
            return;
        }
        if (r.situacao == S::EmDuvida) {
            // Kept as typed: saving again settles it, never stores it twice.
            ui::erro(mensagemEscritaEmDuvida(oQue, QStringLiteral("foi gravada")));
            return;
        }
        if (r.situacao == S::NaoGravada) {
            inclusao_ = db::Operacao();
            ui::erro(QStringLiteral("Não foi possivel salvar os dados!"));
            BtnMdCancelarClick();
            return;
        }
        inclusao_ = db::Operacao();
        ui::informacao(r.deOutraTentativa ? mensagemPendenteGravada(oQue, QStringLiteral("foi gravada"))
                                          : QStringLiteral("Inclusão Ok!"));
        gravado = r.codigo;
    } else {
        const int l = linhaAtual();
        if (l < 0 || l >= static_cast<int>(telefones_.size())) return;
        const TTelefoneCliente& atual = telefones_[static_cast<std::size_t>(l)];
        t.cdTelefone = atual.cdTelefone;
        using S = TInclusaoCliente::Situacao;
        const QString oQue = QStringLiteral("a alteração do telefone ") + atual.numero;
        try {
            // The same key on every retry of this alteration until it is settled.
            const TInclusaoCliente r = alterarTelefone(conexao_, t, atual, alteracao_);
            if (r.situacao == S::EmDuvida) {
                // Kept as typed: saving again settles it, never writes it twice.
                ui::erro(mensagemEscritaEmDuvida(oQue, QStringLiteral("foi gravada")));
                return;
            }
            if (r.situacao == S::NaoGravada) {
                ui::erro(QStringLiteral("Não foi possivel alterar os dados!"));
                return;
            }
            alteracao_ = db::Operacao();
            ui::informacao(r.deOutraTentativa ? mensagemPendenteGravada(oQue, QStringLiteral("foi gravada"))
                                              : QStringLiteral("Alteração Ok!"));
            gravado = t.cdTelefone;
        } catch (const db::ErroBanco&) {
            ui::erro(QStringLiteral("Não foi possivel alterar os dados!"));
            return;
        } catch (const Excecao& e) {
            // Changed by another till since listed: the edits stay on screen.
            ui::erro(e.mensagem());
            return;
        } catch (const std::exception&) {
            ui::erro(QStringLiteral("Não foi possivel alterar os dados!"));
            return;
        }
    }
    TrataBotoesPadrao(Tstatus::Padrao);
    definirStatus({Tstatus::Padrao});
    // The list read again: the next alteration or deletion rests on what
    // this save stored, not on the row as first listed.
    // The server out of reach right after the save: told, and the list as it
    // was before the save is not left to be read as what it stored.
    if (lerTelefonesOuEsvaziar())
        for (int i = 0; i < static_cast<int>(telefones_.size()); ++i) {
            const TTelefoneCliente& l = telefones_[static_cast<std::size_t>(i)];
            if (gravado > 0 ? l.cdTelefone == gravado : l.numero == t.numero) irParaLinha(i);
        }
    mostrarTelefone();
}

void TFrmCdTelefone::BtnMdExcluirClick() {
    TFrmMdCadastro::BtnMdExcluirClick();
    const int l = linhaAtual();
    if (l < 0 || l >= static_cast<int>(telefones_.size())) return;
    bool excluido = false;
    if (ui::pergunta(QStringLiteral("Confirma a exclusão deste telefone?"))) {
        const TTelefoneCliente& listado = telefones_[static_cast<std::size_t>(l)];
        // The same key while the same telephone's deletion is unsettled.
        const QPair<int, QString> deste{listado.cdTelefone, listado.numero};
        if (exclusaoDe_ != deste) exclusao_ = db::Operacao();
        exclusaoDe_ = deste;
        const QString oQue = QStringLiteral("a exclusão do telefone ") + listado.numero;
        using S = TInclusaoCliente::Situacao;
        try {
            const TInclusaoCliente r = excluirTelefone(conexao_, listado, exclusao_);
            if (r.situacao != S::EmDuvida) exclusao_ = db::Operacao();
            if (r.situacao == S::EmDuvida)
                ui::erro(mensagemEscritaEmDuvida(oQue, QStringLiteral("foi gravada")));
            else if (r.situacao == S::NaoGravada)
                ui::erro(mensagemEscritaNaoGravada(oQue, QStringLiteral("foi gravada"),
                                                   QStringLiteral("Exclua o telefone de novo."), MomentoDaEscrita::CommitSemResposta));
            else {
                excluido = true;
                ui::informacao(r.deOutraTentativa ? mensagemPendenteGravada(oQue, QStringLiteral("foi gravada"))
                                                  : QStringLiteral("Telefone excluído com sucesso!"));
            }
        } catch (const db::ErroBanco&) {
            ui::informacao(QStringLiteral("Você não pode excluir este telefone!"));
        } catch (const Excecao& e) {
            // Changed or deleted by another till since listed: nothing deleted.
            ui::erro(e.mensagem());
        } catch (const std::exception&) {
            ui::informacao(QStringLiteral("Você não pode excluir este telefone!"));
        }
    }
    if (excluido) {
        // The server out of reach right after the deletion: told, and the
        // deleted telephone is not left listed.
        lerTelefonesOuEsvaziar();
    } else {
        try {
            carregarTelefones();
        } catch (const std::exception&) {
            // Nothing deleted, or the deletion in doubt (told above): the
            // telephone stays listed as it was, for the repeat to settle.
        }
    }
    mostrarTelefone();
}

bool TFrmCdTelefone::eventFilter(QObject* alvo, QEvent* evento) {
    if (alvo == EdtTelefone && evento->type() == QEvent::FocusOut && !EdtTelefone->isReadOnly())
        EdtTelefone->setText(EdtTelefone->text().trimmed());
    return TFrmMdCadastro::eventFilter(alvo, evento);
}
