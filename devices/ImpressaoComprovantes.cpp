/*
 * Prints non-fiscal receipts on the counter printer, picking the route from the model text in the
 * settings. A caller builds a header and shared lines, opens the port, runs one printing step
 * suited to the model and closes the port; the header must be built for the same model that prints
 * it. Library routes convert the text to Windows-1252 bytes and turn numeric answers into
 * messages, while the text-file route replaces Texto.txt and starts an external command that reads
 * it on its own. Two pieces of state outlive a single call: the pid of the last command started,
 * which holds back the next write of Texto.txt, and the answer to the Bematech company name, which
 * the following printout collects. Failures of the text-file route come out as exceptions instead
 * of answers.
 */
#include "devices/ImpressaoComprovantes.h"
#include "devices/TextoNaBobina.h"

#include "core/Configuracoes.h"
#include "core/DataModulo.h"
#include "core/Funcoes.h"
#include "core/FuncoesConsulta.h"
#include "platform/fs/Arquivos.h"
#include "platform/fs/Pastas.h"
#include "platform/text/Windows1252.h"
#include "platform/ui/Mensagem.h"
#include "devices/InterfaceVendor.h"
#include "devices/NEGImpressorasNFC.h"
#include "devices/PdvPosPrinter.h"
#include "devices/uFuncoesECF.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSaveFile>
#include <QThread>

#include <cerrno>

namespace {

// Has to stay as wide as the 48 columns given to centralizarTexto, or the separator no longer
// lines up with the plain header above it.
const QString TRACOS48(48, QLatin1Char('-'));
const QString LF = QStringLiteral("\n");

// `oque` is the subject of the sentence, so it starts with a capital and has no full stop:
// "Relatório do pedido em papel A4" becomes "Relatório do pedido em papel A4 não disponível nesta
// versão."
void avisoIndisponivel(const QString& oque) {
    ui::mostrar({oque + QStringLiteral(" não disponível nesta versão."), QStringLiteral("Aviso"),
                 ui::Icone::Informacao, ui::Botoes::Ok, ui::Resposta::Ok});
}

// Not owned. Whoever installs an object here has to install another one or nullptr before
// destroying it, because comprovantesA4() dereferences this pointer at each call.
IComprovantesA4* comprovantesA4Instalados = nullptr;

// The print command the default starter ran last (0: none). There is one
// Texto.txt for the whole program, so one for all the ladders.
qint64 comandoAnterior = 0;

// Whether process `pid` still runs (a process ended but not yet collected by
// its parent has ended).
bool processoRodando(qint64 pid) {
    // The line reads like "4242 (print.sh) S 1 ...": pid, program name in parentheses, then a
    // one-letter state.
    QFile estado(QStringLiteral("/proc/%1/stat").arg(pid));
    // No entry under /proc means the process is gone, so a failed open counts as ended.
    if (!estado.open(QIODevice::ReadOnly)) return false;
    const QByteArray linha = estado.readAll();
    // The program name may itself contain spaces or parentheses, so the state is located from the
    // last ')' and not by splitting on spaces. In "4242 (print.sh) S" the ')' is at index 14 and
    // the state at 16.
    const qsizetype fim = linha.lastIndexOf(')');
    // Guards the read below: an empty or truncated line has no state letter and counts as ended.
    if (fim < 0 || fim + 2 >= linha.size()) return false;
    const char situacao = linha.at(fim + 2);
    // 'Z' is a process that ended but is not yet collected, 'X' a dead one. Without this test a
    // finished command whose parent is slow to collect it would hold up the next receipt.
    return situacao != 'Z' && situacao != 'X';
}

// Waits up to `ms` for the command run last to end; false when it still runs.
bool comandoAnteriorTerminou(int ms) {
    if (comandoAnterior == 0) return true;
    const QDeadlineTimer prazo(ms);
    // The process is looked at before the deadline, so even a wait of 0 ms recognises a command
    // that has already ended. After a timeout the pid is kept, and the next receipt waits for the
    // same command again.
    while (processoRodando(comandoAnterior)) {
        if (prazo.hasExpired()) return false;
        QThread::msleep(20);
    }
    // Forgetting the pid matters because the system reuses numbers: a later, unrelated process
    // with the same pid would otherwise look like our command still running.
    comandoAnterior = 0;
    return true;
}

// Why `arquivo`, in `pasta`, could not be created or written, in
// Portuguese: the system's own text (in the machine's language, English on
// most) never reaches the operator. Qt keeps only that text, made from the
// error number, so the number is found by making the text of each cause.
QString motivoDaFalha(const QFileDevice& arquivo, const QString& pasta) {
    // Tested first because a missing folder has a clear message of its own and its error number is
    // not among the causes below.
    if (!QFileInfo(pasta).isDir()) return QStringLiteral("a pasta ") + pasta + QStringLiteral(" não existe");
    const QString discoCheio = QStringLiteral("disco cheio ou arquivo grande demais");
    const QString semPermissao = QStringLiteral("sem permissão de gravação na pasta ") + pasta;
    // `motivo` is a reference to the strings just above, which must therefore be declared before
    // this table and live as long as it does.
    const struct {
        int numero;
        const QString& motivo;
    } causas[] = {
        {ENOSPC, discoCheio}, {EFBIG, discoCheio}, {EDQUOT, discoCheio},
        {EACCES, semPermissao}, {EPERM, semPermissao}, {EROFS, semPermissao},
    };
    const QString texto = arquivo.errorString();
    // Both texts come from the same system call for messages in the same language, so equality
    // identifies the number. ENOSPC, for example, gives "disco cheio ou arquivo grande demais"; a
    // number outside the table falls through to the generic phrase.
    for (const auto& causa : causas)
        if (texto == qt_error_string(causa.numero)) return causa.motivo;
    return QStringLiteral("falha do sistema ao gravar no disco");
}

}  // namespace

// Works on positions alone and checks neither digits nor length: "ABCDEFGHIJKLMN" gives
// "AB.CDE.FGH/IJKL-MN". The separators are added even when the pieces are empty, so an empty
// document gives "..-".
QString mascararDocumentoEmitente(const QString& d) {
    if (d.size() == 14)
        return d.mid(0, 2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3) + QLatin1Char('/') +
               d.mid(8, 4) + QLatin1Char('-') + d.mid(12, 2);
    return d.mid(0, 3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-') +
           d.mid(9, 2);
}

// --- A4 pieces -----------------------------------------------------------------------------

void IComprovantesA4::visualizarComprovanteTEF(const QString&) {
    avisoIndisponivel(QStringLiteral("Visualização do comprovante em papel A4"));
}
void IComprovantesA4::imprimirReciboA4(const TDadosReciboA4&) {
    avisoIndisponivel(QStringLiteral("Impressão do recibo em papel A4"));
}
void IComprovantesA4::imprimirRelatorioPedido(const TDadosRelatorioPedido&) {
    avisoIndisponivel(QStringLiteral("Relatório do pedido em papel A4"));
}

IComprovantesA4* definirComprovantesA4(IComprovantesA4* comprovantes) {
    IComprovantesA4* anterior = comprovantesA4Instalados;
    comprovantesA4Instalados = comprovantes;
    return anterior;
}

IComprovantesA4& comprovantesA4() {
    // Fallback made of the base class itself, whose operations just show the notice. Callers thus
    // get a usable object without testing for null.
    static IComprovantesA4 indisponivel;
    return comprovantesA4Instalados ? *comprovantesA4Instalados : indisponivel;
}

// --- the ladder ----------------------------------------------------------------------------

TImpressaoComprovantes::TImpressaoComprovantes(const TConfiguracoesPrincipal& principal, const TTurno& turno,
                                               TPdvPosPrinter& impressora)
    : principal(principal), turno(turno), impressora(impressora) {
    // `nomePessoa` is deliberately absent from these defaults: while it is empty, nomeOperador()
    // goes to the database.
    agora = [] { return QDateTime::currentDateTime(); };
    dormir = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    iniciarComando = [](const QString& programa, const QStringList& argumentos, const QString& pasta) {
        qint64 pid = 0;
        if (!QProcess::startDetached(programa, argumentos, pasta, &pid)) return false;
        // Recorded only after a successful start, so a failed one does not replace the pid being
        // waited for. A replacement for iniciarComando does not set it, and gravarTexto then has
        // no wait for that command.
        comandoAnterior = pid;
        return true;
    };
}

// Refers to the live setting, not a copy. If modeloImpressora changed between abrirPorta and
// fecharPorta, the port would be closed under a different model from the one it was opened with.
const QString& TImpressaoComprovantes::modelo() const { return principal.modeloImpressora; }

QString TImpressaoComprovantes::montarCabecalhoComprovante() {
    const TConfiguracoesPrincipal& p = principal;
    const QString M = mascararDocumentoEmitente(p.CNPJ_Emitente);
    // The shop's texts as the printer prints them: the lines are centred on them.
    const QString razao = textoComoImpresso(p.razaoSocialEmitente);
    const QString ie = textoComoImpresso(QStringLiteral("I.E-") + p.IE_Emitente + QStringLiteral("     Insc. Municipal: ") +
                                         p.IM_Emitente);
    const QString endereco = textoComoImpresso(p.enderecoEmitente + QStringLiteral(", ") + p.numeroLogradouroEmitente +
                                               QStringLiteral(", ") + p.bairroEmitente);
    // The city field keeps its trailing comma here ("Recife,-PE").
    const QString cidade = textoComoImpresso(p.cidadeEmitente + QLatin1Char('-') + p.vEstado + QStringLiteral(" Fone: ") +
                                             p.foneEmitente);
    const QString& m = modelo();

    // These two share one tag language in which <l></l> breaks the line. The block ends right
    // after the dashes with no break, so the text that follows has to bring its own.
    if (m == QLatin1String("DARUMA") || m == QLatin1String("EPSON")) {
        QString t = QStringLiteral("<b><ce>") + razao + QStringLiteral("</ce></b><l></l>") +
                    QStringLiteral("<ce>CNPJ-") + M + QStringLiteral("</ce><l></l>") + QStringLiteral("<ce>") + ie +
                    QStringLiteral("</ce><l></l>") + QStringLiteral("<ce>") + endereco +
                    QStringLiteral("</ce><l></l>") + QStringLiteral("<ce>") + cidade + QStringLiteral("</ce><l></l>") +
                    TRACOS48;
        return m == QLatin1String("DARUMA") ? QStringLiteral("<sn>1</sn>") + t : t;
    }
    // Here lines end in LF instead of a break tag, and the separator is a tag too. Unlike the
    // other layouts, this one already ends with a line break.
    if (m == QLatin1String("ELGINI9") || m == QLatin1String("SPOOLER")) {
        // A spooler receipt prints like "ELGINI9" and takes its header.
        return QStringLiteral("<N><ce>") + razao + QStringLiteral("</ce></N>") + LF +
               QStringLiteral("<ce>CNPJ-") + M + QStringLiteral("</ce>") + LF + QStringLiteral("<ce>") + ie +
               QStringLiteral("</ce>") + LF + QStringLiteral("<ce>") + endereco + QStringLiteral("</ce>") + LF +
               QStringLiteral("<ce>") + cidade + QStringLiteral("</ce>") + LF + QStringLiteral("</linha_simples>") + LF;
    }
    // Plain text has no centring tag, so spaces do the work. The company name is left out because
    // the two models below deliver it differently.
    const QString linhas = centralizarTexto(48, QStringLiteral("CNPJ-") + M) + LF + centralizarTexto(48, ie) + LF +
                           centralizarTexto(48, endereco) + LF + centralizarTexto(48, cidade) + LF + TRACOS48;
    // Building the header has a side effect for this model: the name goes to the library now and
    // only the other lines are returned. Call it once per receipt, just before the parts; a second
    // call sends the name again and overwrites the first answer.
    if (m == QLatin1String("BEMATECH")) {
        // The company name goes at once, in bold; its answer is given by the
        // printout this header is for (imprimirPartesBematech).
        cabecalhoBematech_ = interfaceBematech().FormataTX(
            toWindows1252(centralizarTexto(48, razao) + QStringLiteral("\n\r")), 2, 0, 0, 0, 1);
        return linhas;
    }
    if (m.isEmpty()) return centralizarTexto(48, razao) + LF + linhas;
    return {};
}

QString TImpressaoComprovantes::montarCabecalho40Colunas() const {
    const TConfiguracoesPrincipal& p = principal;
    QString cidade = textoComoImpresso(p.cidadeEmitente);
    // Relies on the setting ending in a comma: "Recife," becomes "Recife", but a value without one
    // would lose its last letter. An empty city stays empty.
    cidade.chop(1);   // the trailing comma
    // The address is the one line neither centred nor cut, so it may run past 40 columns.
    return centralizarTexto(40, textoComoImpresso(p.razaoSocialEmitente)) + LF +
           centralizarTexto(40, QStringLiteral("CNPJ-") + mascararDocumentoEmitente(p.CNPJ_Emitente)) + LF +
           centralizarTexto(40, QStringLiteral("I.E-") + p.IE_Emitente + QStringLiteral("     Insc. Municipal: ") +
                                    p.IM_Emitente) +
           LF + p.enderecoEmitente + QStringLiteral(", ") + p.numeroLogradouroEmitente + QStringLiteral(", ") +
           p.bairroEmitente + LF +
           centralizarTexto(40, cidade + QLatin1Char('-') + p.vEstado + QStringLiteral(" Fone: ") + p.foneEmitente) + LF;
}

bool TImpressaoComprovantes::verificarStatusImpressoraDaruma() {
    if (modelo() != QLatin1String("DARUMA")) return false;
    const int status = interfaceDaruma().rStatusImpressora_DUAL_DarumaFramework();
    // Only 1 means ready; 0 is a switched-off printer, not success.
    if (status == 1) return true;
    QString texto;
    ui::Icone icone = ui::Icone::Informacao;
    switch (status) {
    case 0: texto = QStringLiteral("[0] - Impressora desligada"); break;
    case -27: texto = QStringLiteral("[-27] - Erro generico"); break;
    case -50: texto = QStringLiteral("[-50] - Impressora OFFLINE"); break;
    case -51: texto = QStringLiteral("[-51] - Impressora sem papel!"); break;
    case -52: texto = QStringLiteral("[-52] - Impressora inicializando"); break;
    default:
        texto = QStringLiteral("Retorno não esperado");
        icone = ui::Icone::Erro;
    }
    ui::mostrar({texto, QStringLiteral("Impressora Daruma"), icone, ui::Botoes::Ok, ui::Resposta::Ok});
    return false;
}

QString TImpressaoComprovantes::linhaDataHora() const {
    // In this Qt pattern MM is the month and mm the minute; with no AM/PM mark, hh runs from 00 to
    // 23.
    return agora().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
}

QString TImpressaoComprovantes::nomeOperador() const {
    // As the printer prints it: the operator's lines are centred or cut on it.
    if (nomePessoa) return textoComoImpresso(nomePessoa(turno.codigoOperador));
    // Without a data module the name is empty instead of an error, and linhaOperador() then ends
    // in its hyphen, as in "Usuario: 7-".
    return DModulo ? textoComoImpresso(retornarNomePessoa(DModulo->Conexao, turno.codigoOperador)) : QString();
}

QString TImpressaoComprovantes::linhaOperador() const {
    return QStringLiteral("Usuario: ") + turno.codigoOperador + QLatin1Char('-') + nomeOperador();
}

QStringList TImpressaoComprovantes::linhasDoEnderecoDaLoja() const {
    const TConfiguracoesPrincipal& p = principal;
    // The street alone is shortened, which leaves room for the ", " within the first 40
    // characters; everything after it is kept whole.
    const QString endereco = textoComoImpresso(p.enderecoEmitente).left(38) + QStringLiteral(", ") +
                             textoComoImpresso(p.numeroLogradouroEmitente + QStringLiteral(", ") + p.bairroEmitente +
                                               QStringLiteral(" - ") + p.cidadeEmitente + QLatin1Char(' ') +
                                               p.vEstado + QStringLiteral(" - ") + p.foneEmitente);
    // A text of 95 characters gives lines of 40, 40 and 15. One of 30 gives a line of 30 and an
    // empty one, since mid() past the end returns nothing, so callers can rely on indexes 0 and 1.
    QStringList linhas{endereco.mid(0, 40), endereco.mid(40, 40)};
    for (qsizetype i = 80; i < endereco.size(); i += 40) linhas << endereco.mid(i, 40);
    return linhas;
}

bool TImpressaoComprovantes::requisitoCSC() const { return !turno.tokenCSC.isEmpty(); }

void TImpressaoComprovantes::abrirPorta(bool atendRequisito) {
    TNEGImpressorasNFC::abrirPortaImpressora(atendRequisito, modelo(), turno.portaDaImpressora,
                                             turno.velocidadeImpressoraEpson, impressora);
}

void TImpressaoComprovantes::imprimirComponenteNaPorta(const QString& texto) {
    // The close also runs when the opening itself throws. It is written on both paths, and the
    // bare rethrow hands the caller the original exception with its type intact.
    try {
        abrirPorta(true);
        imprimirComponente(texto);
    } catch (...) {
        fecharPorta();
        throw;
    }
    fecharPorta();
}

void TImpressaoComprovantes::fecharPorta() {
    TNEGImpressorasNFC::fecharPortaImpressora(true, modelo(), turno.portaDaImpressora, impressora);
}

void TImpressaoComprovantes::abrirGaveta() { acionarGaveta(modelo(), principal, turno, impressora); }

int TImpressaoComprovantes::imprimirDaruma(const QString& texto) {
    return interfaceDaruma().iImprimirTexto_DUAL_DarumaFramework(windows1252ComoImpresso(texto), 0);
}

// Meant for the answer of imprimirDaruma. Known results show an information icon and unknown ones
// an error icon.
void TImpressaoComprovantes::mostrarRetornoDaruma(int resultado, const QString& tituloInesperado,
                                                  bool tituloEmTodas) {
    if (resultado == 1) return;
    QString texto;
    switch (resultado) {
    case 0: texto = QStringLiteral("[0] - Impressora desligada"); break;
    case -1: texto = QStringLiteral("[-1] - Arquivo de formato inválido"); break;
    case -2: texto = QStringLiteral("[-2] - Arquivo Corrompido/ Erro de Estrutura"); break;
    case -3: texto = QStringLiteral("[-3] - BMP não é monocromático"); break;
    case -4: texto = QStringLiteral("[-4] - Imagem possui compactação"); break;
    case -8: texto = QStringLiteral("[-8] - Não foi possível localizar o arquivo"); break;
    case -9: texto = QStringLiteral("[-9] - Não foi possível criar arquivo temporário"); break;
    case -10: texto = QStringLiteral("[-10] - Impressora não possui modo gráfico"); break;
    case -11: texto = QStringLiteral("[-11] - Impressora matricial, não permite esta impressão"); break;
    // The negative codes of verificarStatusImpressoraDaruma, such as -50 or -51, are not listed
    // above and would land here, so the two sets of answers must not be mixed.
    default:
        ui::mostrar({QStringLiteral("Retorno não esperado"), tituloInesperado, ui::Icone::Erro, ui::Botoes::Ok,
                     ui::Resposta::Ok});
        return;
    }
    ui::mostrar({texto, tituloEmTodas ? tituloInesperado : QStringLiteral("Impressora Daruma"), ui::Icone::Informacao,
                 ui::Botoes::Ok, ui::Resposta::Ok});
}

bool TImpressaoComprovantes::imprimirEpson(const QString& texto) {
    const int r = interfaceEpson().ImprimeTextoTag(windows1252ComoImpresso(texto));
    return verificarRetornoImpressora(r, modelo(), QStringLiteral("ImprimeTextoTag"), true);
}

int TImpressaoComprovantes::imprimirPartesBematech(const QList<TParteBematech>& partes) {
    TInterfaceBematech& bematech = interfaceBematech();
    // Starts from the company name's answer, so a header that failed is reported even when every
    // part prints.
    int r = cabecalhoBematech_;
    // Back to 1 at once: otherwise one failed header would make later printouts without a header
    // look failed too. The field is shared by all objects, as this method is static.
    cabecalhoBematech_ = 1;
    for (const TParteBematech& p : partes) {
        const int parte = bematech.FormataTX(windows1252ComoImpresso(p.texto), p.tipoLetra, 0, 0, 0, p.enfatizado);
        // Parts after a failure are still sent, but only the first bad answer is kept: 1, 0, 1
        // gives 0.
        if (r == 1) r = parte;
    }
    return r;
}

// Same rule as imprimirPartesBematech, for answers already collected: {1, 0, -4} gives 0, and an
// empty list counts as success.
int TImpressaoComprovantes::primeiraFalha(std::initializer_list<int> respostas) {
    for (const int r : respostas)
        if (r != 1) return r;
    return 1;
}

bool TImpressaoComprovantes::imprimirBematech(const QString& texto) {
    TInterfaceBematech& bematech = interfaceBematech();
    // The inner braces fill in the text alone, so the part keeps letter type 2 and no bold.
    const int r = imprimirPartesBematech({{texto + QLatin1Char('\r')}});
    const bool ok = verificarRetornoImpressora(r, modelo(), QStringLiteral("FormataTX"), true);
    bematech.AcionaGuilhotina(1);
    return ok;
}

void TImpressaoComprovantes::imprimirComponente(const QString& texto) {
    impressora.Buffer.setText(texto);
    impressora.Imprimir(QString(), false, true, true, 1);
}

QString TImpressaoComprovantes::caminhoTexto() const {
    // The current folder is asked for at each call, so with an empty pastaTexto the result follows
    // any change of folder.
    const QString pasta = pastaTexto.isEmpty() ? pastaAtual() : pastaTexto;
    return acharArquivo(pasta, QStringLiteral("Texto.txt"));
}

QString TImpressaoComprovantes::caminhoComandoImpressao() const {
    return comandoImpressao.isEmpty() ? caminhoNaInstalacao(QStringLiteral("print.sh")) : comandoImpressao;
}

// imprimirArquivoTexto does not use this one. To run it, write the file with gravarTexto and pass
// this path to executarComando.
QString TImpressaoComprovantes::caminhoComandoSenha() const {
    return comandoSenha.isEmpty() ? caminhoNaInstalacao(QStringLiteral("printsenha.sh")) : comandoSenha;
}

bool TImpressaoComprovantes::comandoImpressaoExiste() const {
    // Tells only that a file is there, not that it may be executed; a start can still fail after a
    // true answer.
    return QFileInfo(caminhoComandoImpressao()).isFile();
}

// The checks go from folder to file to previous command, so each problem gets its own message and
// nothing is touched until all pass. The wait is shown in seconds rounded up: 10000 ms reads "10
// s" and 1500 ms reads "2 s".
void TImpressaoComprovantes::gravarTexto(const QString& texto) {
    const QString caminho = caminhoTexto();
    const QString pasta = QFileInfo(caminho).absolutePath();
    if (!QFileInfo(pasta).isDir())
        throw Excecao(QStringLiteral("Erro de entrada/saída: a pasta ") + pasta +
                      QStringLiteral(" do arquivo Texto.txt não existe."));
    // Texto.txt belongs to the installation: it is replaced, never made up.
    if (!QFileInfo::exists(caminho))
        throw Excecao(QStringLiteral("Erro de entrada/saída: o arquivo Texto.txt não existe em ") +
                      QFileInfo(caminho).absolutePath() + QLatin1Char('.'));
    // The command of the receipt before may not have read it yet.
    if (!comandoAnteriorTerminou(esperaComandoAnteriorMs))
        throw Excecao(QStringLiteral("A impressão anterior ainda não terminou de ler o arquivo Texto.txt (%1 s de "
                                     "espera): este comprovante não foi impresso.")
                          .arg((esperaComandoAnteriorMs + 999) / 1000));
    // Written whole beside it and put in its place in one step: a failure or
    // a stop on the way leaves the previous receipt there, never no file
    // (which would refuse every receipt after it) nor half of this one.
    QSaveFile arquivo(caminho);
    // QSaveFile creates a temporary file next to the target, so the folder itself must be
    // writable, not just Texto.txt. That is why the reasons given speak of the folder.
    if (!arquivo.open(QIODevice::WriteOnly))
        throw Excecao(QStringLiteral("Erro de entrada/saída: não foi possível criar o arquivo ") + caminho +
                      QStringLiteral(": ") + motivoDaFalha(arquivo, pasta) + QLatin1Char('.'));
    const QByteArray bytes = windows1252ComoImpresso(texto) + QByteArrayLiteral("\r\n");
    // A short write counts as a failure just like an error. Throwing before the new file is
    // confirmed destroys `arquivo`, and an uncommitted QSaveFile discards its temporary file.
    if (arquivo.write(bytes) != bytes.size() || !confirmarArquivoNovo(arquivo))
        throw ErroEscritaTexto(QStringLiteral("Erro de entrada/saída ao gravar o arquivo ") + caminho +
                               QStringLiteral(": ") + motivoDaFalha(arquivo, pasta) + QLatin1Char('.'));
}

// Answers true or throws, never false, so callers must handle the exception and not test the
// result.
bool TImpressaoComprovantes::executarComando(const QString& comando) {
    // A command that cannot run is a print failure like any other.
    if (!QFileInfo(comando).isFile())
        throw Excecao(QStringLiteral("O comando de impressão \"%1\" não existe.").arg(comando));
    // The path is worked out again here. pastaTexto and the current folder must stay the same
    // since gravarTexto, or the command would receive a different file from the one written.
    const QString texto = caminhoTexto();
    if (!iniciarComando(comando, {texto}, QFileInfo(texto).absolutePath()))
        throw Excecao(QStringLiteral("O comando de impressão \"%1\" não pôde ser executado.").arg(comando));
    return true;
}

void TImpressaoComprovantes::imprimirArquivoTexto(const QString& texto, int esperaMs) {
    // The pause comes before the file is touched and is separate from the wait for the previous
    // command inside gravarTexto; the two can add up.
    if (esperaMs > 0) dormir(esperaMs);
    // Must succeed before the command starts: if it throws, nothing is started and the previous
    // receipt is not printed a second time. If the command is what fails, Texto.txt already holds
    // the new text.
    gravarTexto(texto);
    executarComando(caminhoComandoImpressao());
}
