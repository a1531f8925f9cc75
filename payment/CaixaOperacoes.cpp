#include "payment/CaixaOperacoes.h"

#include "core/EscritaEmDuvida.h"
#include "core/PassosDepoisDoCommit.h"
#include "core/LogEventos.h"
#include "platform/Excecao.h"
#include "platform/db/Conexao.h"
#include "platform/db/Query.h"
#include "platform/ui/Mensagem.h"
#include "core/NumeracaoMaxMaisUm.h"

#include <QScopeGuard>

namespace {

IImpressaoCaixa* impressaoInstalada = nullptr;

// A code kept as text and written to an integer column: blank is 0, as the
// shop's database converts it; anything else must be a whole number.
int inteiroDe(const QString& texto) {
    const QString t = texto.trimmed();
    if (t.isEmpty()) return 0;
    bool ok = false;
    const int n = t.toInt(&ok);
    if (!ok) throw Excecao(QStringLiteral("'%1' não é um número inteiro válido").arg(texto));
    return n;
}

// The part of the status bar's first panel before its first "|" (the user).
QString usuarioDaBarra(const QString& texto) {
    const qsizetype p = texto.indexOf(QLatin1Char('|'));
    return p < 0 ? texto : texto.left(p);
}

void avisar(const QString& texto) {
    ui::mostrar({texto, QStringLiteral("Atenção"), ui::Icone::Aviso, ui::Botoes::Ok, ui::Resposta::Ok});
}

const char* const TIPOS_DE_OPERACAO[] = {"", "ABERTURA", "SUPRIMENTO", "SANGRIA"};

// What follows the commit of a cash operation.
const QString PASSO_COMPROVANTE = QStringLiteral("comprovante");
const QString PASSO_REGISTRO = QStringLiteral("registro");

QStringList passosDaOperacao(int tipo, bool imprimeAbertura = false) {
    QStringList passos;
    if (tipo == CAIXA_SUPRIMENTO || tipo == CAIXA_SANGRIA || (tipo == CAIXA_ABERTURA && imprimeAbertura))
        passos << PASSO_COMPROVANTE;
    return passos << PASSO_REGISTRO;
}

// "o suprimento de R$ 50,00"
QString aOperacao(int tipo, Currency valor) {
    const QString nome = tipo == CAIXA_ABERTURA    ? QStringLiteral("a abertura do caixa")
                         : tipo == CAIXA_SANGRIA ? QStringLiteral("a sangria")
                                                 : QStringLiteral("o suprimento");
    return nome + QStringLiteral(" de R$ ") + valor.formatar(2);
}
// "o suprimento de R$ 50,00 (lançamento 12)"
QString aOperacao(int tipo, Currency valor, const QString& numero) {
    return aOperacao(tipo, valor) + QStringLiteral(" (lançamento ") + numero + QLatin1Char(')');
}
QString foiGravada(int tipo) {
    return tipo == CAIXA_SUPRIMENTO ? QStringLiteral("foi gravado") : QStringLiteral("foi gravada");
}

} // namespace

IImpressaoCaixa* definirImpressaoCaixa(IImpressaoCaixa* impressao) {
    IImpressaoCaixa* anterior = impressaoInstalada;
    impressaoInstalada = impressao;
    return anterior;
}

QString recusaDaJustificativa(const QString& texto) {
    if (texto.trimmed().isEmpty()) return QStringLiteral("Digite uma justificativa.");
    // The launch's note (Lancto.dsObs) holds 500 characters: a longer one is
    // refused here, not by the database after the operator was asked.
    if (texto.size() > 500) return QStringLiteral("A justificativa deve ter no máximo 500 caracteres.");
    return {};
}

void impressaoSuprimSangriaAbertura(const QString& titulo, const QString& rotulo, const QString& justificativa,
                                    const QString& lancamento, Currency valor) {
    if (!impressaoInstalada)
        throw Excecao(QStringLiteral("Impressão do comprovante de caixa não disponível nesta versão."));
    impressaoInstalada->impressaoSuprimSangriaAbertura(titulo, rotulo, justificativa, lancamento, valor);
}

QDateTime converterDataServidor(const QString& dataServidor) {
    const QDate data = QDate::fromString(dataServidor.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!data.isValid()) throw Excecao(QStringLiteral("'%1' não é uma data válida").arg(dataServidor));
    return data.startOfDay();
}

QString lerHoraServidor(db::Conexao& conexao) {
    db::Query q(conexao);
    q.setSQL(conexao.dialeto().sqlHoraServidor());
    q.open();
    return q.campo(QStringLiteral("hora")).asString();
}

TCaixaOperacoes::TCaixaOperacoes(db::Conexao& conexao, TRegistroDeEventos& registro)
    : conexao_(conexao), registro_(registro) {}

QString TCaixaOperacoes::especieDaSangria(int tipoSangria) {
    switch (tipoSangria) {
    case SANGRIA_DINHEIRO: return QStringLiteral("Dinheiro");
    case SANGRIA_CHEQUE: return QStringLiteral("Cheque");
    default: return {};
    }
}

QString TCaixaOperacoes::tituloDoComprovante(int tipo, const QString& especie, const QString& vTurno) {
    const QString turno = vTurno == u"0" ? QStringLiteral("1") : vTurno;
    if (tipo == CAIXA_SUPRIMENTO) return QStringLiteral("SUPRIMENTO DE CAIXA Turno: ") + turno;
    if (tipo == CAIXA_SANGRIA)
        return QStringLiteral("SANGRIA DE CAIXA EM ") + especie.toUpper() + QStringLiteral(" Turno: ") + turno;
    return {};
}

QString TCaixaOperacoes::salvarSupSangAberturaCaixa(int tipo, Currency valor, const QString& codigoQuemAutorizou,
                                                    const QString& justificativaSangria, int tipoSangria) {
    if (valor < Currency()) valor = Currency();
    // An opening is stored even with nothing in the till.
    if (tipo != CAIXA_ABERTURA && valor.eZero()) return {};

    // An operation left in doubt is settled first; a retry of it (the same
    // kind, amount and, for a withdrawal, what it takes out: cash or
    // cheques) is only that look-up, and nothing else goes on while it
    // cannot be settled.
    // (One whose COMMIT was answered is finished first; this one is another.)
    if (const std::optional<TPlanoDepoisDoCommit> p = lerPlano(arquivoEmDuvida())) {
        const QJsonObject& d = p->escrita.dados;
        const QString especieDesta = tipo == CAIXA_SANGRIA ? especieDaSangria(tipoSangria) : QString();
        const bool mesma = !p->confirmada && d.value(QStringLiteral("tipoCaixa")).toInt() == tipo &&
                           Currency::deTexto(d.value(QStringLiteral("valor")).toString()) == valor &&
                           (!d.contains(QStringLiteral("especie")) ||
                            d.value(QStringLiteral("especie")).toString() == especieDesta);
        bool resolvida = true;
        const QString numero = resolverEscritaPendente(&resolvida);
        if (mesma) return numero;
        if (!resolvida) {
            // Told about the one before; this one is not stored, and said so.
            QString texto = aOperacao(tipo, valor);
            texto[0] = texto[0].toUpper();
            avisar(texto + QStringLiteral(" não ") + foiGravada(tipo) + QStringLiteral(": ") +
                   aOperacao(d.value(QStringLiteral("tipoCaixa")).toInt(),
                             Currency::deTexto(d.value(QStringLiteral("valor")).toString()).value_or(Currency()),
                             d.value(QStringLiteral("numero")).toString()) +
                   QStringLiteral(", feita antes, ainda está sem confirmação. ") +
                   (tipo == CAIXA_ABERTURA ? QStringLiteral("Quando ela for confirmada, lance um suprimento no mesmo valor.")
                                           : QStringLiteral("Faça o lançamento de novo quando ela for confirmada.")));
            return {};
        }
    }

    QString justificativa;
    QString especie;
    if (tipo == CAIXA_SUPRIMENTO) {
        const QString padrao = QStringLiteral("Passar Troco");
        // Asked again while only blanks are confirmed; Cancelar keeps the default.
        for (;;) {
            justificativa = padrao;
            if (!ui::pedirTexto(QStringLiteral("Atenção"), QStringLiteral("Digite o motivo para este suprimento: "),
                                justificativa)) {
                justificativa = padrao;
                break;
            }
            const QString recusa = recusaDaJustificativa(justificativa);
            if (recusa.isEmpty()) break;
            avisar(recusa);
        }
    } else if (tipo == CAIXA_SANGRIA) {
        especie = especieDaSangria(tipoSangria);
        justificativa = justificativaSangria;
    }

    QString numero;
    // One deadline for the store and, when its answer is lost, the look-up.
    const QDeadlineTimer prazo = db::prazoDaConsulta(conexao_);
    db::Operacao op = db::novaOperacao(QString::fromLatin1(TIPOS_DE_OPERACAO[tipo >= 1 && tipo <= 3 ? tipo : 0]),
                                       inteiroDe(numeroDoCaixaECF));
    // What follows the commit, kept beside the till from before the COMMIT
    // until it is done (core/PassosDepoisDoCommit.h).
    TPlanoDepoisDoCommit plano;
    plano.arquivo = arquivoEmDuvida();
    plano.escrita.dados.insert(QStringLiteral("tipoCaixa"), tipo);
    plano.escrita.dados.insert(QStringLiteral("valor"), valor.formatar(4));
    plano.escrita.dados.insert(QStringLiteral("autorizou"), codigoQuemAutorizou);
    plano.escrita.dados.insert(QStringLiteral("justificativa"), justificativa);
    plano.escrita.dados.insert(QStringLiteral("especie"), especie);
    // The log entry's day and operator are the operation's: an entry
    // finished at a later start (another day, the status bar not yet set)
    // still carries them.
    plano.escrita.dados.insert(QStringLiteral("data"), dataServidor);
    plano.escrita.dados.insert(QStringLiteral("usuario"), usuarioDaBarra(textoBarraDeStatus));
    // The receipt's title names the shift the rows are stored in: a receipt
    // finished at a later start (another shift by then) still names it.
    if (tipo == CAIXA_ABERTURA && imprimeAbertura)
        plano.escrita.dados.insert(QStringLiteral("titulo"), QString(QStringLiteral("ABERTURA DE CAIXA Turno: ") + vTurno).left(26));
    else if (tipo == CAIXA_SUPRIMENTO || tipo == CAIXA_SANGRIA)
        plano.escrita.dados.insert(QStringLiteral("titulo"), tituloDoComprovante(tipo, especie, vTurno));
    plano.passos = passosDaOperacao(tipo, imprimeAbertura);
    try {
        numero = gravar(tipo, valor, justificativa, especie, op, plano);
    } catch (const ErroCommitEmDuvida&) {
        // Its file (written before the COMMIT) keeps it until the look-up
        // settles it, here or at a later call; it now says the answer was lost.
        marcarSemResposta(plano);
        return resolverEscritaPendente(prazo, nullptr);
    } catch (...) {
        // Rolled back: nothing of it is stored, nothing follows. A till's
        // folder that takes no file fails every later try the same way: the
        // operator is told why.
        QString motivo;
        try {
            throw;
        } catch (const ErroPlanoNaoGuardado& e) {
            motivo = QStringLiteral("\rMotivo: ") + e.mensagem();
        } catch (...) {
        }
        apagarPendencia(plano.arquivo);
        avisar((tipo == CAIXA_ABERTURA
                    ? QStringLiteral("Não foi possível salvar a abertua de caixa, lance um suprimento no mesmo valor "
                                     "para que o caixa fique correto!")
                    : QStringLiteral("Não foi possível salvar esse lançamento, tente novamente!")) +
               motivo);
        return {};
    }

    terminar(plano);
    return numero;
}

QString TCaixaOperacoes::arquivoEmDuvida() const { return arquivoDePendencia(pastaDoCaixa, nomeArquivoEmDuvida()); }

QString TCaixaOperacoes::resolverEscritaPendente(bool* resolvida) {
    // Left by an earlier run (or an earlier call): what it did not finish
    // is told as taken up again.
    retomando_ = true;
    const auto fim = qScopeGuard([this] { retomando_ = false; });
    return resolverEscritaPendente(db::prazoDaConsulta(conexao_), resolvida);
}

bool TCaixaOperacoes::resolverAntesDoFechamento() {
    if (!TArquivoEmDuvida(arquivoEmDuvida()).existe()) return true;
    bool resolvida = true;
    const QString numero = resolverEscritaPendente(&resolvida);
    // Still in doubt (told): the closing goes on, for its look-up may never
    // settle it on this till (a session it cannot end). Empty: not stored
    // (told), or a file that could not be read (told and put aside: what it
    // kept is to be checked before the shift is closed).
    return !resolvida || !numero.isEmpty();
}

QString TCaixaOperacoes::resolverEscritaPendente(QDeadlineTimer prazo, bool* resolvida) {
    if (resolvida) *resolvida = true;
    std::optional<TPlanoDepoisDoCommit> p = lerPlano(arquivoEmDuvida());
    if (!p) return {};
    const QJsonObject& d = p->escrita.dados;
    const int tipo = d.value(QStringLiteral("tipoCaixa")).toInt();
    // A file from before the steps were kept in it: every step is still to do.
    if (p->passos.isEmpty()) p->passos = passosDaOperacao(tipo);
    const Currency valor = Currency::deTexto(d.value(QStringLiteral("valor")).toString()).value_or(Currency());
    const QString numero = d.value(QStringLiteral("numero")).toString();
    const QString oQue = aOperacao(tipo, valor, numero);
    if (!p->confirmada) {
        // Its COMMIT had no answer (or the till stopped around it).
        // (Its old session not endable from this till, behind a connection
        // pooler, the look-up claims its key: every later cash operation of
        // the till is not refused for good.)
        const db::SituacaoOperacao s = consultarEscrita(conexao_, p->escrita.operacao, prazo);
        if (s == db::SituacaoOperacao::EmDuvida) {
            if (resolvida) *resolvida = false;
            avisar(mensagemEscritaEmDuvida(oQue, foiGravada(tipo)));
            return {};
        }
        if (s == db::SituacaoOperacao::NaoGravada) {
            apagarPendencia(p->arquivo);
            avisar(mensagemEscritaNaoGravada(oQue, foiGravada(tipo), QStringLiteral("Faça o lançamento de novo."),
                                             p->escrita.momento));
            return {};
        }
    }
    // Stored. Concluded already (the till stopped before the file went):
    // nothing is left.
    try {
        if (operacaoConcluida(conexao_, p->escrita.operacao)) {
            apagarPendencia(p->arquivo);
            return numero;
        }
    } catch (const std::exception&) {
        // The steps tell again below.
    }
    terminar(*p);
    return numero;
}

void TCaixaOperacoes::terminar(TPlanoDepoisDoCommit& plano) {
    const QJsonObject& d = plano.escrita.dados;
    const int tipo = d.value(QStringLiteral("tipoCaixa")).toInt();
    const Currency valor = Currency::deTexto(d.value(QStringLiteral("valor")).toString()).value_or(Currency());
    const QString numero = d.value(QStringLiteral("numero")).toString();
    const QString autorizou = d.value(QStringLiteral("autorizou")).toString();
    const QString justificativa = d.value(QStringLiteral("justificativa")).toString();
    const QString especie = d.value(QStringLiteral("especie")).toString();

    if (retomando_) {
        // Left by a run that stopped after the COMMIT (or around it, the
        // look-up found it stored): told once, with what is done now.
        QStringList faltam;
        for (const QString& passo : plano.faltam())
            faltam << (passo == PASSO_COMPROVANTE ? QStringLiteral("o comprovante") : QStringLiteral("o registro no log de eventos"));
        avisar(mensagemPassosRetomados(aOperacao(tipo, valor, numero), foiGravada(tipo), faltam, plano.confirmada));
    } else if (tipo != CAIXA_ABERTURA) {
        ui::mostrar({QStringLiteral("Lançamento confirmado com sucesso!"), QStringLiteral("Atenção"),
                     ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
    }

    // From here on the rows are stored: a failure only tells the operator so.
    if (plano.falta(PASSO_COMPROVANTE)) {
        if (antesDoPasso) antesDoPasso(PASSO_COMPROVANTE);
        // Marked before it prints: a stop while printing never prints it twice.
        marcarPasso(plano, PASSO_COMPROVANTE);
        try {
            // The title the operation kept (its shift); a file without one
            // (an older version's) takes the one of its kind.
            const QString titulo = d.contains(QStringLiteral("titulo")) ? d.value(QStringLiteral("titulo")).toString()
                                                                         : tituloDoComprovante(tipo, especie, vTurno);
            impressaoSuprimSangriaAbertura(titulo, QStringLiteral("Valor"),
                                           justificativa, numero, valor);
        } catch (const std::exception& e) {
            avisar(QStringLiteral("O lançamento ") + numero +
                   QStringLiteral(" foi salvo, mas o comprovante não foi impresso.\rMotivo: ") + mensagemDe(e));
        }
    }
    // The log entry commits with the operation's conclusion: once. One that
    // cannot be made (its values) is told and the operation concluded all
    // the same; a conclusion that fails leaves the file, and the next start
    // makes the entry.
    if (antesDoPasso) antesDoPasso(PASSO_REGISTRO);
    QString falha;
    try {
        concluirPlano(conexao_, plano, [&] {
            try {
                // A file without them (an older version's) takes the shift's.
                registrarEvento(tipo, valor, autorizou, especie,
                                d.contains(QStringLiteral("usuario")) ? d.value(QStringLiteral("usuario")).toString()
                                                                      : usuarioDaBarra(textoBarraDeStatus),
                                d.contains(QStringLiteral("data")) ? d.value(QStringLiteral("data")).toString()
                                                                   : dataServidor);
            } catch (const db::ErroBanco&) {
                throw;   // the transaction is spoilt: nothing is concluded
            } catch (const Excecao& e) {
                falha = e.mensagem();
            }
        });
    } catch (const std::exception& e) {
        falha = mensagemDe(e);
    }
    if (!falha.isEmpty())
        avisar(QStringLiteral("O lançamento ") + numero +
               QStringLiteral(" foi salvo, mas não foi registrado no log de eventos.\rMotivo: ") + falha);
}

QString TCaixaOperacoes::gravar(int tipo, Currency valor, const QString& justificativa, const QString& especie,
                                db::Operacao& op, TPlanoDepoisDoCommit& plano) {
    QString historico, tipoMovimento, debitoCredito, extenso, caixa;
    switch (tipo) {
    case CAIXA_ABERTURA:
        historico = QStringLiteral("Abertura KELV100");
        tipoMovimento = QStringLiteral("D");
        debitoCredito = QStringLiteral("C");
        extenso = QStringLiteral("Dinheiro");
        caixa = QStringLiteral("Abertura");
        break;
    case CAIXA_SUPRIMENTO:
        historico = QStringLiteral("Suprimento KELB100");
        tipoMovimento = QStringLiteral("D");
        debitoCredito = QStringLiteral("C");
        extenso = QStringLiteral("Dinheiro");
        caixa = QStringLiteral("Suprimento");
        break;
    case CAIXA_SANGRIA:
        historico = QStringLiteral("Sangria KELV100");
        tipoMovimento = QStringLiteral("C");
        debitoCredito = QStringLiteral("D");
        extenso = especie;
        caixa = QStringLiteral("Sangria");
        break;
    default: break;
    }

    // The query outlives the transaction: it is released after the rollback.
    db::Query q(conexao_);
    db::prepararOperacao(conexao_);
    db::Transacao transacao(conexao_);
    db::registrarOperacao(conexao_, op);
    const QDate data = converterDataServidor(dataServidor).date();
    const int operador = inteiroDe(codigoOperador);
    const int turno = inteiroDe(vTurno);
    const int numeroDoCaixa = inteiroDe(numeroDoCaixaECF);

    // The counter is shared with the sales: read and moved on under a write
    // lock held to the commit, so no two tills get the same number.
    const QString numero = QString::number(proximoDoContador(q, QStringLiteral("nrPedidos")));
    q.setSQL(QStringLiteral("update Sequencial set nrPedidos = COALESCE(nrPedidos, 0) + 1 where cdCodigo = 1"));
    q.execSQL();

    q.setSQL(QStringLiteral(
        "insert into Lancto (dsLancamento, cdPessoa, dsStatus, dtEmissao, nrParcelas, vlValor, dsUf, cdTipo, "
        "vlDesconto, vlAcrescimo, dsOBS) "
        "values (:dsLancamento, :cdPessoa, 'N', :dtEmissao, 1, :vlValor, 'SE', 13, 0, 0, :dsObs)"));
    q.param(QStringLiteral("dsLancamento"), numero);
    q.param(QStringLiteral("cdPessoa"), operador);
    q.param(QStringLiteral("dtEmissao"), data);
    q.param(QStringLiteral("vlValor"), valor);
    q.param(QStringLiteral("dsObs"), justificativa);
    q.execSQL();

    q.setSQL(QStringLiteral("insert into MovCaixa (cdPessoa, dtData, dsHistorico, vlValor, dsFlag, dsTipo) "
                            "values (:cdPessoa, :dtData, :dsHistorico, :vlValor, 'Dinheiro', :dsTipo)"));
    q.param(QStringLiteral("cdPessoa"), operador);
    q.param(QStringLiteral("dtData"), data);
    q.param(QStringLiteral("dsHistorico"), historico);
    q.param(QStringLiteral("vlValor"), valor);
    q.param(QStringLiteral("dsTipo"), tipoMovimento);
    q.execSQL();

    if (tipo == CAIXA_ABERTURA) {
        q.setSQL(QStringLiteral("insert into AbreCupom (cd_Caixa, dtCaixa, dsStatus, cdPessoa, cdTurno) "
                                "values (:cd_Caixa, :dtCaixa, 'A', :cdPessoa, :cdTurno)"));
        q.param(QStringLiteral("cd_Caixa"), numeroDoCaixa);
        q.param(QStringLiteral("dtCaixa"), data);
        q.param(QStringLiteral("cdPessoa"), operador);
        q.param(QStringLiteral("cdTurno"), turno);
        q.execSQL();
    }

    q.setSQL(QStringLiteral(
        "insert into Caixa (dsLancamento, cdPessoa, cdPessoa_1, dtEfetiva, dsStatus, dtData, vlValor, dsDeb_Cred, "
        "dsExtenso, dsCaixa, dsFlag, cdTurno, cd_Caixa) "
        "values (:dsLancamento, :cdPessoa, :cdPessoa, {GETDATE}, 'N', :dtData, :vlValor, :dsDeb_Cred, :dsExtenso, "
        ":dsCaixa, 'F', :cdTurno, :cd_Caixa)"));
    q.param(QStringLiteral("dsLancamento"), numero);
    q.param(QStringLiteral("cdPessoa"), operador);
    q.param(QStringLiteral("dtData"), data);
    q.param(QStringLiteral("vlValor"), valor);
    q.param(QStringLiteral("dsDeb_Cred"), debitoCredito);
    q.param(QStringLiteral("dsExtenso"), extenso);
    q.param(QStringLiteral("dsCaixa"), caixa);
    q.param(QStringLiteral("cdTurno"), turno);
    q.param(QStringLiteral("cd_Caixa"), numeroDoCaixa);
    q.execSQL();

    // The plan goes to the till's folder before the COMMIT; unwritten, the
    // write does not go (the transaction is rolled back).
    plano.escrita.operacao = op;
    plano.escrita.dados.insert(QStringLiteral("numero"), numero);
    guardarPlano(plano);
    if (antesDoPasso) antesDoPasso(QStringLiteral("commit"));
    confirmarEscrita(transacao);
    if (antesDoPasso) antesDoPasso(QStringLiteral("confirmacao"));
    marcarConfirmada(plano);
    return numero;
}

void TCaixaOperacoes::registrarEvento(int tipo, Currency valor, const QString& codigoQuemAutorizou,
                                      const QString& especie, const QString& usuario, const QString& data) {
    QString texto;
    int cdUsuario = 0;
    switch (tipo) {
    case CAIXA_ABERTURA:
        texto = QStringLiteral("Abertura Emissor ") + usuario;
        cdUsuario = inteiroDe(codigoOperador);
        break;
    case CAIXA_SUPRIMENTO:
    case CAIXA_SANGRIA:
        if (tipo == CAIXA_SUPRIMENTO)
            texto = QStringLiteral("Suprimento KELV100 ") + usuario;
        else
            texto = QStringLiteral("Sangria KELV100 em ") + especie.toUpper() + QStringLiteral(" ") + usuario;
        // A supervisor who released the operation signs the entry.
        cdUsuario = inteiroDe(codigoQuemAutorizou.isEmpty() ? codigoOperador : codigoQuemAutorizou);
        break;
    default: cdUsuario = inteiroDe(codigoOperador); break;
    }
    // Inside the conclusion's transaction (under a savepoint of its own).
    registro_.SalvarLogEventos(texto, converterDataServidor(data), lerHoraServidor(conexao_), QString(),
                               QString(), valor, cdUsuario, QStringLiteral("8"), true, false);
}
