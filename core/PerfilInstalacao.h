#pragma once
#include <QString>
#include <QStringList>

// Per-installation variants of the rules, as named switches computed once
// (at login) from the installation profile code (vEmpresa, from
// Configuracao.Campo_19), the issuer's tax number (CNPJ_Emitente) and the
// installation's settings. A rule reads `if (perfil.x)`; a test sets the
// switch directly.
//
// The settings live in "Instalacao.ini" in the installation folder:
//
//   [Perfis]
//   ; installation profile codes, compared upper-cased and without trailing
//   ; blanks; several codes are separated by "," or ";"
//   AtacadoIgualVarejo=QUESKIL
//   ; the comanda selection keeps the comanda number as typed
//   ComandaComoDigitada=QUESKIL
//   ReferenciaInterna=TISPRUME
//   ; rules of the item's CST, rates and taxes
//   RegraSTProducaoPropria=QUILB
//   PerguntarSTInterestadual=ZANKOLVIR
//   MaterialDeConstrucao=MULVIDEN
//   AliquotaInternaSemAliquotaProduto=VORDEK,MULVIDEN
//   CstPorTipoDestinatario=VORDEK
//   SemAjusteCstDistribuidora=VORDEK
//   EquipamentoAgricola=TUSPENDRAK
//   SubstituicaoEscolhidaNoDocumento=ZUBRANDEL
//   RemessaSTSemTributacao=PLUVANSKI
//   DifalSemCst40e41=ZUBRANDEL,PLUVANSKI,VUSTELO
//   DifalDestinoZeroClientesBA=PLUVANSKI
//   SemAliquotaIcmsInterna=BONGRIMU
//   OleaginosasAlagoas=TILVEM
//   MotivoDesoneracaoAgropecuario=D
//   ; ICMS-agreement gross-up of the price (18 %)
//   ConvenioIcmsPessoaFisica=VORDEK
//   ConvenioIcmsCst40=TUSPENDRAK
//   ConvenioIcmsComprasNet=VORDEK,TUSPENDRAK
//   ; prices, commission and volumes of the item
//   AtacadoPorQuantidadeGrupo=BREXU
//   PrecosAoReprecificar=BREXU,QUILB
//   ComissaoPorItem=KQ
//   AtacadoPorQuantidadeItem=WELMUSKANT
//   VolumesDaNota=WELMUSKANT
//   ; a loaded pre-sale asks whether CST 00 resale items take CFOP 5106/6106
//   PerguntarCfop5106=FRUNGLEVOS,QUANDISE
//   ; the sale screen's keys, look-ups and closing
//   QuantidadeSoPeloMais=BREXU,QUILB
//   SolicitarPrecoItem=KRUMBE,TILVEM
//   DescricaoEUnidadeLivresNaNFe=QUPA
//   PrecosAoCancelarItem=BREXU,QUILB
//   CalculoPrecoUnitarioNaNFe=TRIMBOZEN
//   CodigoPelaReferencia=BREXU,QUILB
//   SemEtiquetaBalanca=VEBRIMO
//   ValidarLotesEmToda=FRUSKOLA
//   ConfirmarVendedor=ZOBRINTALE,BREXU,QUILB
//   DescontoCadastroCliente=VESKOLDRIN,VUMBRELKOSTANIDER
//   ; the stored sale
//   ServicoNosItens=VARGOSLUN,QUPA,WUMBRIKO,KOLVERU
//   QuantidadeConvertidaDaPrevenda=QUPA
//   UnidadeConvertidaDaPrevenda=QUPA,ZUKOPE
//   PrevendasSemBaixa=BRUQ
//   ; the pre-sale import: an unfinished service order refuses the load, a
//   ; markup asked on the first item, the service text as the description
//   OrdemServicoFinalizadaNaPrevenda=BRIMDEX
//   MarkupNaPrevenda=ZOKRUVEST
//   ServicoNaDescricaoDaPrevenda=VARGOSLUN,QUPA,WUMBRIKO,ZUKOPE
//   ; the pre-sale search: by number, and items without stock marked
//   ConsultaPrevendaPorNumero=VESKOLDRIN,ZIKODRUM,ZIMBELA,VUMBRELKOSTANIDER
//   ConsultaPrevendaEstoque=VESKOLDRIN,ZIKODRUM,ZIMBELA
//   ; the payment screen
//   CartaoSoHabilita=ZENTRAKO
//   AlteraVencimentoCartao=ZENTRAKO
//   DescontoSoEmDinheiro=BREXU
//   DescontoClienteNaPrevenda=VESKOLDRIN,VUMBRELKOSTANIDER
//   DescontoQualquerOrigem=ZUVRAKE
//   ; a pre-sale's payment type admits other tenders (see Permissoes.h)
//   OutrasFormasDaPrevenda=BLIMTRAVES
//   ; the customer-credit tender references the credit launches, and the
//   ; settlement takes them; the tender compares the amount with nothing
//   CreditoReferenciado=ZOBRINTALE,BREXU,QUILB
//   CreditoSemConferencia=VESKOLDRIN
//   ; the store-credit dialog asks six numbers of days, one per instalment
//   CrediarioSeisPrazos=FRUSKOLA
//   ; variants of the 40-column order receipt (besides the issuers below)
//   ComprovanteSem40Colunas=BLARNUVEKS
//   ComprovanteConfirmarTroco=ZOBRINTALE
//   ComprovanteConfirmarLancamento=VELIRAMP
//   ComprovanteDescricaoDoServico=WUMBRIKO,QUPA
//   ComprovanteObservacaoDaPrevenda=DAKRU
//   ; the A4 order report and receipt
//   PedidoA4ObservacoesDeTroca=PLINGORVASKE
//   PedidoA4QuantidadeEOperador=BREXU
//   PedidoA4SemDescontoPercentual=GUSKRAM
//   PedidoA4PerguntarMeiaFolha=QWELO,VEBRIMO
//   PedidoA4SemCodigoDeBarras=VEBRIMO
//   PedidoA4ApelidoDoCliente=QWELO
//   PedidoA4DescricaoDoServico=QUPA
//   PedidoA4SemDescricaoDoServico=WUMBRIKO
//   ReciboA4SemLogo=BAXTEU
//   ; the A4 DANFE shows the issuer by its logo only
//   DanfeEmitenteSoLogo=ZUBRANDEL
//   ; the customer register: contracts and calls, the receivable-discount
//   ; caption, the parent company with single invoice and no boleto
//   ContratosDeClientes=VARGOSLUN
//   DescontoContasAReceber=ZIMBELA
//   MatrizDoCliente=QUORVEL
//   ; the NF-e item editor saves on every note of the NF-e tab
//   EditarItemNFe=WOBRAN
//   ; the hospital data of an NF-e picks patient, doctor and health plan
//   HospitalarEscolherPessoas=PLUVANSKI,ZUBRANDEL
//   ; texts and choices of the NF-e's additional data
//   ObsNaturezaDanfe=ZUBRANDEL
//   ObsAliquota4EDifalAlagoas=ZUBRANDEL
//   ObsIsencaoArt20=ZOLMIU
//   ObsSemReducaoConvenio100=QJ,VORDEK
//   ObsMercadoriasIsentasPessoaFisica=VORDEK
//   ObsConsertoIsento=XARPU
//   ObsSimplesFederal=MULVIDEN
//   ObsObservacaoDaPrevenda=DAKRU,KOLVERU
//   ; the settlement of instalments lists the gross balance (with the
//   ; launch's discount), orders by issue date and marks partial documents
//   BaixaComValorBruto=VESKOLDRIN,VUMBRELKOSTANIDER
//   ; the NF-e tab's document options (PerfilOpcoesNFe)
//   IsencaoIcmsNaNFe=OQY,VORDEK
//   SemComprasNet=TRIMBOZEN
//   SemDataUsoMaterial=PLUVANSKI
//   NotaSemFinanceiroPrecoLivre=QUORVEL
//   IpiHabilitadoNaNFe=QUIRDONGE
//   DescricaoLongaNaNFe=VARGOSLUN,QUORVEL
//   CstDeVendaInterestadualNaNFe=TRIMBOZEN
//   ServicoComTextoEParcelaDoMes=QUORVEL
//   ; the NF-e recipient form (PerfilFormDestinatario); RotuloFuncionario
//   ; also names the seller "Funcionário" on the NFC-e recipient form
//   FinanceiroLivreNoPedido=PLINGORVASKE
//   SemFinanceiroNaNota=QUORVEL
//   VendedorSempreLivre=ZUBRANDEL
//   DescontoNaPrevenda=WESKALUMB
//   ReferenciaNoPedidoAL=BLIMTRAVE
//   FaturaImpressa=FRUNGLEVOS,QUANDISE,DROVUNKLE,DAKRU
//   ImpostosLivresNaConfirmacao=TRIMBOZEN
//   RotuloFuncionario=TALUNGE
//   AgruparPedidos=BRUQ
//   ; the NFC-e recipient (PerfilDestinatario)
//   VendedorOperador=QUIMRO,PLOMBIT
//   VendedorPadraoDoCliente=KOLVERU
//   ObservacaoDeLote=MIZBOLTUNE,MOSKIDEN
//   PrecoSemTipoDoCliente=BREXU,QUILB
//   VendedorLivreNoCliente=YQ
//
//   [NomesFantasia]
//   ; trade names of the issuer (compared upper-cased) that print, or never
//   ; print, the Simples Nacional IPI-credit note in the additional data
//   ObsCreditoIpiSimples=TUMBLESK
//   ObsSemCreditoIpiSimples=VELIRAMP AUTO PEÇAS LTDA
//
//   [Destinatarios]
//   ; person codes of the recipients in BA whose destination DIFAL share is
//   ; zero under DifalDestinoZeroClientesBA
//   SemDifalDestinoBA=9182,5423
//
//   [Emissores]
//   ; issuer tax numbers (CNPJ or CPF), with or without punctuation (only the
//   ; digits are compared), separated by "," or ";"
//   BloquearConsultaProdutoNFC=
//   LiberarDescontoProdutosPromocao=
//   ReferenciaInterna=
//   CreditoSNCsosn500=
//   ; pre-sale numbers kept as typed instead of with six digits
//   NumeroPrevendaComoDigitado=
//   ; the pre-sale search opens on all periods and Esc keeps the number
//   ConsultaPrevendaEmTodas=
//   ; the sale's items are stored with the service text
//   TextoDeServico=
//   ; exchange vouchers give 7 calendar days instead of 15
//   TrocaSeteDias=
//   ; the screen reset starts the comanda selection at once (the till
//   ; always waits for the next comanda)
//   ReiniciarSelecaoComandas=
//   ; variants of the 40-column order receipt: the pre-sale's service text,
//   ; descriptions of up to 60 characters, the pre-sale's note, and the
//   ; Epson or Bematech library in place of Texto.txt
//   ComprovanteDescricaoDoServico=
//   ComprovanteDescricao60Colunas=
//   ComprovanteObservacaoDaPrevenda=
//   ComprovanteBibliotecaEpson=
//   ComprovanteBibliotecaBematech=
//   ; the receipt of a settlement of instalments offers a second copy
//   ReciboBaixaSegundaVia=
//   ; the payment screen's percentage discount is allowed on sales from
//   ; orders and pre-sales
//   DescontoPercentualQualquerOrigem=
//   ; the loyalty prize chosen with F2 is confirmed with a question
//   ConfirmarPremioFidelidade=
//   ; cancelling a stored order deletes the pre-sale it came from (when the
//   ; operator does not reuse it)
//   ExcluirPrevendaAoCancelarPedido=
//   ; the customer's due-date type "4" runs by interval (today + first
//   ; days + second days times the instalment)
//   DoisVencimentosPorIntervalo=
//   ; the person chosen on the NFC-e recipient form never brings its
//   ; default seller
//   SemVendedorDoCliente=
//
// A missing file or key takes the default shown; a key present with an empty
// value means "none". The issuer lists are installation data and have no
// default entries.
struct ConfiguracaoPerfil {
    // [Perfis]
    QStringList perfisAtacadoIgualVarejo{QStringLiteral("QUESKIL")};  // AtacadoIgualVarejo
    QStringList perfisComandaComoDigitada{QStringLiteral("QUESKIL")};  // ComandaComoDigitada
    QStringList perfisReferenciaInterna{QStringLiteral("TISPRUME")};  // ReferenciaInterna
    QStringList perfisRegraSTProducaoPropria{QStringLiteral("QUILB")};
    QStringList perfisPerguntarSTInterestadual{QStringLiteral("ZANKOLVIR")};
    QStringList perfisMaterialDeConstrucao{QStringLiteral("MULVIDEN")};
    QStringList perfisAliquotaInternaSemAliquotaProduto{QStringLiteral("VORDEK"), QStringLiteral("MULVIDEN")};
    QStringList perfisCstPorTipoDestinatario{QStringLiteral("VORDEK")};
    QStringList perfisSemAjusteCstDistribuidora{QStringLiteral("VORDEK")};
    QStringList perfisEquipamentoAgricola{QStringLiteral("TUSPENDRAK")};
    QStringList perfisSubstituicaoEscolhidaNoDocumento{QStringLiteral("ZUBRANDEL")};
    QStringList perfisRemessaSTSemTributacao{QStringLiteral("PLUVANSKI")};
    QStringList perfisDifalSemCst40e41{QStringLiteral("ZUBRANDEL"), QStringLiteral("PLUVANSKI"),
                                       QStringLiteral("VUSTELO")};
    QStringList perfisDifalDestinoZeroClientesBA{QStringLiteral("PLUVANSKI")};
    QStringList perfisSemAliquotaIcmsInterna{QStringLiteral("BONGRIMU")};
    QStringList perfisOleaginosasAlagoas{QStringLiteral("TILVEM")};
    QStringList perfisMotivoDesoneracaoAgropecuario{QStringLiteral("D")};
    QStringList perfisConvenioIcmsPessoaFisica{QStringLiteral("VORDEK")};
    QStringList perfisConvenioIcmsCst40{QStringLiteral("TUSPENDRAK")};
    QStringList perfisConvenioIcmsComprasNet{QStringLiteral("VORDEK"), QStringLiteral("TUSPENDRAK")};
    QStringList perfisAtacadoPorQuantidadeGrupo{QStringLiteral("BREXU")};
    QStringList perfisPrecosAoReprecificar{QStringLiteral("BREXU"), QStringLiteral("QUILB")};
    QStringList perfisComissaoPorItem{QStringLiteral("KQ")};
    QStringList perfisAtacadoPorQuantidadeItem{QStringLiteral("WELMUSKANT")};
    QStringList perfisVolumesDaNota{QStringLiteral("WELMUSKANT")};
    QStringList perfisPerguntarCfop5106{QStringLiteral("FRUNGLEVOS"), QStringLiteral("QUANDISE")};
    QStringList perfisQuantidadeSoPeloMais{QStringLiteral("BREXU"), QStringLiteral("QUILB")};
    QStringList perfisSolicitarPrecoItem{QStringLiteral("KRUMBE"), QStringLiteral("TILVEM")};
    QStringList perfisDescricaoEUnidadeLivresNaNFe{QStringLiteral("QUPA")};
    QStringList perfisPrecosAoCancelarItem{QStringLiteral("BREXU"), QStringLiteral("QUILB")};
    QStringList perfisCalculoPrecoUnitarioNaNFe{QStringLiteral("TRIMBOZEN")};
    QStringList perfisCodigoPelaReferencia{QStringLiteral("BREXU"), QStringLiteral("QUILB")};
    QStringList perfisSemEtiquetaBalanca{QStringLiteral("VEBRIMO")};
    QStringList perfisValidarLotesEmToda{QStringLiteral("FRUSKOLA")};
    QStringList perfisConfirmarVendedor{QStringLiteral("ZOBRINTALE"), QStringLiteral("BREXU"), QStringLiteral("QUILB")};
    QStringList perfisDescontoCadastroCliente{QStringLiteral("VESKOLDRIN"), QStringLiteral("VUMBRELKOSTANIDER")};
    QStringList perfisServicoNosItens{QStringLiteral("VARGOSLUN"), QStringLiteral("QUPA"), QStringLiteral("WUMBRIKO"),
                                      QStringLiteral("KOLVERU")};
    QStringList perfisQuantidadeConvertidaDaPrevenda{QStringLiteral("QUPA")};
    QStringList perfisUnidadeConvertidaDaPrevenda{QStringLiteral("QUPA"), QStringLiteral("ZUKOPE")};
    QStringList perfisPrevendasSemBaixa{QStringLiteral("BRUQ")};
    QStringList perfisOrdemServicoFinalizadaNaPrevenda{QStringLiteral("BRIMDEX")};
    QStringList perfisMarkupNaPrevenda{QStringLiteral("ZOKRUVEST")};
    QStringList perfisServicoNaDescricaoDaPrevenda{QStringLiteral("VARGOSLUN"), QStringLiteral("QUPA"),
                                                   QStringLiteral("WUMBRIKO"), QStringLiteral("ZUKOPE")};
    QStringList perfisConsultaPrevendaPorNumero{QStringLiteral("VESKOLDRIN"), QStringLiteral("ZIKODRUM"),
                                                QStringLiteral("ZIMBELA"), QStringLiteral("VUMBRELKOSTANIDER")};
    QStringList perfisConsultaPrevendaEstoque{QStringLiteral("VESKOLDRIN"), QStringLiteral("ZIKODRUM"),
                                              QStringLiteral("ZIMBELA")};
    QStringList perfisCartaoSoHabilita{QStringLiteral("ZENTRAKO")};
    QStringList perfisAlteraVencimentoCartao{QStringLiteral("ZENTRAKO")};
    QStringList perfisDescontoSoEmDinheiro{QStringLiteral("BREXU")};
    QStringList perfisDescontoClienteNaPrevenda{QStringLiteral("VESKOLDRIN"), QStringLiteral("VUMBRELKOSTANIDER")};
    QStringList perfisDescontoQualquerOrigem{QStringLiteral("ZUVRAKE")};
    QStringList perfisOutrasFormasDaPrevenda{QStringLiteral("BLIMTRAVES")};
    QStringList perfisCreditoReferenciado{QStringLiteral("ZOBRINTALE"), QStringLiteral("BREXU"),
                                          QStringLiteral("QUILB")};
    QStringList perfisCreditoSemConferencia{QStringLiteral("VESKOLDRIN")};
    QStringList perfisCrediarioSeisPrazos{QStringLiteral("FRUSKOLA")};
    QStringList perfisComprovanteSem40Colunas{QStringLiteral("BLARNUVEKS")};
    QStringList perfisComprovanteConfirmarTroco{QStringLiteral("ZOBRINTALE")};
    QStringList perfisComprovanteConfirmarLancamento{QStringLiteral("VELIRAMP")};
    QStringList perfisComprovanteDescricaoDoServico{QStringLiteral("WUMBRIKO"), QStringLiteral("QUPA")};
    QStringList perfisComprovanteObservacaoDaPrevenda{QStringLiteral("DAKRU")};
    QStringList perfisPedidoA4ObservacoesDeTroca{QStringLiteral("PLINGORVASKE")};
    QStringList perfisPedidoA4QuantidadeEOperador{QStringLiteral("BREXU")};
    QStringList perfisPedidoA4SemDescontoPercentual{QStringLiteral("GUSKRAM")};
    QStringList perfisPedidoA4PerguntarMeiaFolha{QStringLiteral("QWELO"), QStringLiteral("VEBRIMO")};
    QStringList perfisPedidoA4SemCodigoDeBarras{QStringLiteral("VEBRIMO")};
    QStringList perfisPedidoA4ApelidoDoCliente{QStringLiteral("QWELO")};
    QStringList perfisPedidoA4DescricaoDoServico{QStringLiteral("QUPA")};
    QStringList perfisPedidoA4SemDescricaoDoServico{QStringLiteral("WUMBRIKO")};
    QStringList perfisReciboA4SemLogo{QStringLiteral("BAXTEU")};
    QStringList perfisDanfeEmitenteSoLogo{QStringLiteral("ZUBRANDEL")};
    QStringList perfisContratosDeClientes{QStringLiteral("VARGOSLUN")};
    QStringList perfisDescontoContasAReceber{QStringLiteral("ZIMBELA")};
    QStringList perfisMatrizDoCliente{QStringLiteral("QUORVEL")};
    QStringList perfisEditarItemNFe{QStringLiteral("WOBRAN")};
    QStringList perfisHospitalarEscolherPessoas{QStringLiteral("PLUVANSKI"), QStringLiteral("ZUBRANDEL")};
    QStringList perfisObsNaturezaDanfe{QStringLiteral("ZUBRANDEL")};
    QStringList perfisObsAliquota4EDifalAlagoas{QStringLiteral("ZUBRANDEL")};
    QStringList perfisObsIsencaoArt20{QStringLiteral("ZOLMIU")};
    QStringList perfisObsSemReducaoConvenio100{QStringLiteral("QJ"), QStringLiteral("VORDEK")};
    QStringList perfisObsMercadoriasIsentasPessoaFisica{QStringLiteral("VORDEK")};
    QStringList perfisObsConsertoIsento{QStringLiteral("XARPU")};
    QStringList perfisObsSimplesFederal{QStringLiteral("MULVIDEN")};
    QStringList perfisObsObservacaoDaPrevenda{QStringLiteral("DAKRU"), QStringLiteral("KOLVERU")};
    QStringList fantasiasObsCreditoIpiSimples{QStringLiteral("TUMBLESK")};
    QStringList fantasiasObsSemCreditoIpiSimples{QStringLiteral("VELIRAMP AUTO PEÇAS LTDA")};
    QStringList perfisBaixaComValorBruto{QStringLiteral("VESKOLDRIN"), QStringLiteral("VUMBRELKOSTANIDER")};
    QStringList perfisIsencaoIcmsNaNFe{QStringLiteral("OQY"), QStringLiteral("VORDEK")};
    QStringList perfisSemComprasNet{QStringLiteral("TRIMBOZEN")};
    QStringList perfisSemDataUsoMaterial{QStringLiteral("PLUVANSKI")};
    QStringList perfisNotaSemFinanceiroPrecoLivre{QStringLiteral("QUORVEL")};
    QStringList perfisIpiHabilitadoNaNFe{QStringLiteral("QUIRDONGE")};
    QStringList perfisDescricaoLongaNaNFe{QStringLiteral("VARGOSLUN"), QStringLiteral("QUORVEL")};
    QStringList perfisCstDeVendaInterestadualNaNFe{QStringLiteral("TRIMBOZEN")};
    QStringList perfisServicoComTextoEParcelaDoMes{QStringLiteral("QUORVEL")};
    QStringList perfisFinanceiroLivreNoPedido{QStringLiteral("PLINGORVASKE")};
    QStringList perfisSemFinanceiroNaNota{QStringLiteral("QUORVEL")};
    QStringList perfisVendedorSempreLivre{QStringLiteral("ZUBRANDEL")};
    QStringList perfisDescontoNaPrevenda{QStringLiteral("WESKALUMB")};
    QStringList perfisReferenciaNoPedidoAL{QStringLiteral("BLIMTRAVE")};
    QStringList perfisFaturaImpressa{QStringLiteral("FRUNGLEVOS"), QStringLiteral("QUANDISE"), QStringLiteral("DROVUNKLE"),
                                     QStringLiteral("DAKRU")};
    QStringList perfisImpostosLivresNaConfirmacao{QStringLiteral("TRIMBOZEN")};
    QStringList perfisRotuloFuncionario{QStringLiteral("TALUNGE")};
    QStringList perfisAgruparPedidos{QStringLiteral("BRUQ")};
    QStringList perfisVendedorOperador{QStringLiteral("QUIMRO"), QStringLiteral("PLOMBIT")};
    QStringList perfisVendedorPadraoDoCliente{QStringLiteral("KOLVERU")};
    QStringList perfisObservacaoDeLote{QStringLiteral("MIZBOLTUNE"), QStringLiteral("MOSKIDEN")};
    QStringList perfisPrecoSemTipoDoCliente{QStringLiteral("BREXU"), QStringLiteral("QUILB")};
    QStringList perfisVendedorLivreNoCliente{QStringLiteral("YQ")};
    // [Destinatarios]
    QStringList destinatariosSemDifalDestinoBA{QStringLiteral("9182"), QStringLiteral("5423")};
    // [Emissores]
    QStringList emissoresBloquearConsultaProdutoNFC;       // BloquearConsultaProdutoNFC
    QStringList emissoresLiberarDescontoProdutosPromocao;  // LiberarDescontoProdutosPromocao
    QStringList emissoresReferenciaInterna;                // ReferenciaInterna
    QStringList emissoresCreditoSNCsosn500;                // CreditoSNCsosn500
    QStringList emissoresNumeroPrevendaComoDigitado;       // NumeroPrevendaComoDigitado
    QStringList emissoresConsultaPrevendaEmTodas;          // ConsultaPrevendaEmTodas
    QStringList emissoresTextoDeServico;                   // TextoDeServico
    QStringList emissoresTrocaSeteDias;                    // TrocaSeteDias
    QStringList emissoresReiniciarSelecaoComandas;         // ReiniciarSelecaoComandas
    QStringList emissoresComprovanteDescricaoDoServico;    // ComprovanteDescricaoDoServico
    QStringList emissoresComprovanteDescricao60Colunas;    // ComprovanteDescricao60Colunas
    QStringList emissoresComprovanteObservacaoDaPrevenda;  // ComprovanteObservacaoDaPrevenda
    QStringList emissoresComprovanteBibliotecaEpson;       // ComprovanteBibliotecaEpson
    QStringList emissoresComprovanteBibliotecaBematech;    // ComprovanteBibliotecaBematech
    QStringList emissoresReciboBaixaSegundaVia;            // ReciboBaixaSegundaVia
    QStringList emissoresDescontoPercentualQualquerOrigem; // DescontoPercentualQualquerOrigem
    QStringList emissoresConfirmarPremioFidelidade;        // ConfirmarPremioFidelidade
    QStringList emissoresExcluirPrevendaAoCancelarPedido;  // ExcluirPrevendaAoCancelarPedido
    QStringList emissoresSemVendedorDoCliente;             // SemVendedorDoCliente
    QStringList emissoresDoisVencimentosPorIntervalo;      // DoisVencimentosPorIntervalo
};

// The switches of the NF-e tab's document options (read where its defaults
// are set and on the code field), of the NF-e recipient form and of the
// NFC-e recipient, each group handed as one value to the rules that take it.
struct PerfilOpcoesNFe {
    bool isencaoIcms = false;           // "Isentar de ICMS" may be ticked
    bool semComprasNet = false;         // "ComprasNet" stays disabled
    bool semDataUsoMaterial = false;    // "Data Uso do Material" stays disabled on hospitals
    // "Gerar Financeiro" starts unticked and asks for no permission, the
    // price is typed, and "Concatenar texto serviço" is available.
    bool notaSemFinanceiroPrecoLivre = false;
    bool ipiHabilitado = false;         // "Habilitar IPI" starts ticked
    // Entering the code field opens the description for up to 200 characters.
    bool descricaoLongaNoCodigo = false;
    // A sale note of a "Natureza da Operação" launch opens the tax fields on
    // entering the code field and proposes CST 090 (0900 on Simples) with
    // 12,00 % to an interstate recipient.
    bool cstDeVendaInterestadual = false;
    // A service note's item takes the "Concatenar texto serviço" text in its
    // description and, as its price, the customer's open instalment of the month.
    bool servicoComTextoEParcelaDoMes = false;
};

struct PerfilFormDestinatario {
    bool financeiroLivreNoPedido = false;  // types 0, 1, 3: both boxes enabled, unticked
    bool semFinanceiroNaNota = false;      // both boxes always unticked
    bool vendedorSempreLivre = false;      // the seller may always be changed
    bool descontoNaPrevenda = false;       // type 4 keeps the discount field
    bool referenciaNoPedidoAL = false;     // type 1 in AL enables the Reference button
    bool faturaImpressa = false;           // flagDesabilitaFatura
    bool impostosLivresNaConfirmacao = false;
    bool rotuloFuncionario = false;        // "Funcionário / Responsável | Código"
    bool agruparPedidos = false;           // the order list starts with grouping ticked
};

struct PerfilDestinatario {
    // On the sale tab without a pre-sale the seller is the operator.
    bool vendedorEhOperador = false;
    // A named customer (not a "CONSUMIDOR") takes its default seller.
    bool vendedorPadraoDoCliente = false;
    // The seller label of the NFC-e form reads "Funcionário".
    bool rotuloFuncionario = false;
    // The NFC-e observation carries batch, manufacture and expiry fields.
    bool observacaoDeLote = false;
    // The NFC-e confirmation leaves the price kind as it is.
    bool precoSemTipoDoCliente = false;
    // A customer loaded with a pre-sale keeps the seller combo enabled.
    bool vendedorLivreNoCliente = false;
    // The person chosen never brings its default seller.
    bool semVendedorDoCliente = false;
};

struct PerfilInstalacao {
    // The full product record takes its wholesale prices (vlAtacado,
    // vlAtacadoNovo) from the retail ones.
    bool atacadoIgualVarejo = false;
    // The "*" key of the sale tab's code field does not open the product list.
    bool bloquearConsultaProdutoNFC = false;
    // Products on promotion may be discounted.
    bool liberarDescontoProdutosPromocao = false;
    // Products are also looked up by their internal reference.
    bool procurarProdutoPelaReferenciaInterna = false;

    // --- the item's CST, rates and taxes ---
    // Own production sold inside the state to a person on the NF-e tab is
    // taxed by substitution (CST x10, MVA 20 %, CFOP 5401).
    bool regraSTProducaoPropria = false;
    // An interstate item whose product is flagged for ST asks whether the
    // ICMS-ST is to be charged.
    bool perguntarSTInterestadual = false;
    // CSTs and MVA by the recipient's customer type "MAT. DE CONSTRUCAO".
    bool regrasMaterialDeConstrucao = false;
    // A taxed item inside the state without a product rate takes the
    // state's internal rate.
    bool aliquotaInternaQuandoProdutoSemAliquota = false;
    // Inside the state the CST follows the recipient (feed and medicines to
    // persons exempt, companies with registration taxed); other states x00.
    bool cstPorTipoDestinatario = false;
    // A distributor ("D") keeps CST x20 inside the state and x40 across
    // states, and takes no base reduction for other states.
    bool semAjusteCstDistribuidora = false;
    // Group "EQUIP. AGRICOLA": CST x40 inside the state becomes x20.
    bool regrasEquipamentoAgricola = false;
    // The operator chooses per document whether ICMS-ST is charged on items
    // with ST charged earlier (vCalcSub), with MVA by the ST base modality.
    bool stEscolhidoNoDocumento = false;
    // Consignment and shipment CFOPs of items with ST charged earlier are
    // not taxed (x41).
    bool remessaSTSemTributacao = false;
    // The DIFAL leaves out CST 40 and 41.
    bool difalSemCst40e41 = false;
    // Some recipients in BA get no destination share of the DIFAL.
    bool difalDestinoZeroClientesBA = false;
    QStringList destinatariosSemDifalDestinoBA;
    // Items inside the state have no ICMS rate of their own.
    bool semAliquotaIcmsInterna = false;
    // Soy and maize products of an issuer in AL: x40 inside the state, x20
    // with a base reduction across states.
    bool regrasOleaginosasAlagoas = false;
    // Reason 3 (agricultural use) for exempted ICMS instead of 9.
    bool motivoDesoneracaoAgropecuario = false;
    // Simples credit also on CSOSN 500 lines with an additional text.
    bool creditoSNCsosn500 = false;

    // --- ICMS-agreement gross-up of the price ---
    bool convenioIcmsPessoaFisica = false;   // CST x20/x40 to persons
    bool convenioIcmsCst40 = false;          // CST x40 but agricultural equipment
    bool convenioIcmsComprasNet = false;     // "ComprasNet" ticked on the NF-e tab

    // --- prices, commission and volumes of the item ---
    // 30 whole units of group 1 switch the sale tab to wholesale prices.
    bool atacadoPorQuantidadeGrupo = false;
    // Re-pricing reads the retail and wholesale prices of lines without them.
    bool precosAoReprecificar = false;
    // The NF-e commission is the rate typed per item.
    bool comissaoPorItem = false;
    // Up to 9 units retail, from 10 wholesale.
    bool atacadoPorQuantidadeItem = false;
    // The note's volume count follows the items' quantities.
    bool somarVolumesNaNota = false;

    // --- the sale screen's keys, look-ups and closing ---
    // "x" in the quantity does not open the quantity form (only "+" does).
    bool quantidadeSoPeloMais = false;
    // A product rung up on the sale tab asks for its price.
    bool solicitarPrecoItem = false;
    // The NF-e tab's description and unit are always editable.
    bool descricaoEUnidadeLivresNaNFe = false;
    // Cancelling an item re-prices the sale (retail or wholesale).
    bool precosAoCancelarItem = false;
    // "*" in the NF-e tab's price opens the unit price calculation.
    bool calculoPrecoUnitarioNaNFe = false;
    // The typed code is looked up as the product's reference.
    bool codigoPelaReferencia = false;
    // A typed code is never read as a scale label.
    bool semEtiquetaBalanca = false;
    // Batches are checked on every kind of note.
    bool validarLotesEmToda = false;
    // The closing asks to confirm the recipient's seller.
    bool confirmarVendedor = false;
    // The customer's own discount (kept in the e-mail field) on the closing.
    bool descontoCadastroCliente = false;

    // --- pre-sales and the stored sale ---
    // The items are stored with the service text.
    bool servicoNosItens = false;
    // With pre-sales loaded, the items keep the pre-sale's converted
    // quantity (IteLcto.conv_qtd; otherwise 1).
    bool quantidadeConvertidaDaPrevenda = false;
    // Off the sale tab a pre-sale item takes the pre-sale's unit
    // (dsMetragem) and its quantity times the conversion factor.
    bool unidadeConvertidaDaPrevenda = false;
    // The stored sale leaves its pre-sales and tables as they were.
    bool prevendasSemBaixa = false;
    // Each loaded pre-sale asks whether CST 00 resale items take CFOP
    // 5106/6106.
    bool perguntarCfop5106 = false;
    // Pre-sale numbers are kept as typed instead of with six digits.
    bool numeroPrevendaComoDigitado = false;
    // The pre-sale import: an unfinished service order refuses the load; a
    // markup is asked on the first item; the item's service text becomes its
    // description (also for the issuers of textoDeServico).
    bool ordemServicoFinalizadaNaPrevenda = false;
    bool markupNaPrevenda = false;
    bool servicoNaDescricaoDaPrevenda = false;
    // The pre-sale search: searched by number (and labels to match); items
    // without enough stock marked; opened on all periods with Esc keeping
    // the typed number (an issuer setting, no default).
    bool consultaPrevendaPorNumero = false;
    bool consultaPrevendaEstoque = false;
    bool consultaPrevendaEmTodas = false;
    // The issuer is one of those whose items are stored with the service
    // text.
    bool textoDeServico = false;

    // --- receipts ---
    // Exchange vouchers give 7 calendar days instead of 15.
    bool trocaSeteDias = false;

    // --- comandas ---
    // The comanda selection keeps the typed number (leading zeros too).
    bool comandaComoDigitada = false;
    // The screen reset starts the comanda selection at once.
    bool reiniciarSelecaoComandas = false;
    // The order receipt's variants (see TVariantesComprovanteVenda), by
    // profile or by issuer.
    bool comprovanteSem40Colunas = false;
    bool comprovanteConfirmarTroco = false;
    bool comprovanteConfirmarLancamento = false;
    bool comprovanteDescricaoDoServico = false;
    bool comprovanteDescricao60Colunas = false;
    bool comprovanteObservacaoDaPrevenda = false;
    bool comprovanteBibliotecaEpson = false;
    bool comprovanteBibliotecaBematech = false;
    bool reciboBaixaSegundaVia = false;
    // The A4 order report's page and bands, in this order of precedence: the
    // exchange notes (A4 page), the quantity sum and operator without the
    // discount columns (A4 page), no percentage discount, the half-sheet
    // question; otherwise by the number of items.
    bool pedidoA4ObservacoesDeTroca = false;
    bool pedidoA4QuantidadeEOperador = false;
    bool pedidoA4SemDescontoPercentual = false;
    bool pedidoA4PerguntarMeiaFolha = false;
    // The item's bar code column is hidden.
    bool pedidoA4SemCodigoDeBarras = false;
    // The customer's nickname is shown.
    bool pedidoA4ApelidoDoCliente = false;
    // The pre-sale's service text replaces the product's name always, or
    // never (otherwise as the 40-column receipt's descricaoDoServico).
    bool pedidoA4DescricaoDoServico = false;
    bool pedidoA4SemDescricaoDoServico = false;
    // The A4 receipt has no logo.
    bool reciboA4SemLogo = false;
    // The A4 DANFE leaves the issuer's four lines empty: the logo shows it.
    bool danfeEmitenteSoLogo = false;
    // The customer register keeps maintenance contracts and opens their
    // preventive calls.
    bool contratosDeClientes = false;
    // The customer's location field is captioned "Desc C Receber".
    bool descontoContasAReceber = false;
    // The customer's parent company, single invoice and no-boleto flags.
    bool matrizDoCliente = false;
    // The settlement of instalments: the list shows the balance plus the
    // launch's discount and orders by issue date, the receipt lines take the
    // settlement date, a partly paid document ends in "P".
    bool baixaComValorBruto = false;

    // --- NF-e item editor, hospital data and additional data ---
    // The item editor saves on every note of the NF-e tab (and ticks "Editar").
    bool editarItemNFe = false;
    // The hospital-data form lets the operator pick patient, doctor and plan.
    bool hospitalarEscolherPessoas = false;
    // The additional-data dialog shows the DANFE nature list.
    bool obsNaturezaDanfe = false;
    // The 4 % ICMS text inside the state and the Alagoas DIFAL note.
    bool obsAliquota4EDifalAlagoas = false;
    // The exempt-goods note cites art. 20 instead of Anexo I Tabela II item 2.
    bool obsIsencaoArt20 = false;
    // No agreement 100/97 reduction note for CST x20.
    bool obsSemReducaoConvenio100 = false;
    // Exempt goods counted for individuals inside the state (CST x20/x40).
    bool obsMercadoriasIsentasPessoaFisica = false;
    // The repair note of "Saída p/ Conserto".
    bool obsConsertoIsento = false;
    // The federal Simples note of company type "E".
    bool obsSimplesFederal = false;
    // The loaded pre-sale's observation in place of the order's.
    bool obsObservacaoDaPrevenda = false;
    // Trade names (upper case) that print, or never print, the Simples
    // Nacional IPI-credit note.
    QStringList fantasiasObsCreditoIpiSimples;
    QStringList fantasiasObsSemCreditoIpiSimples;

    // --- payment ---
    // The percentage discount of the payment screen is allowed on a sale
    // that comes from an order or a pre-sale.
    bool descontoPercentualQualquerOrigem = false;
    // The prize choice's F2 asks "Confirma o uso do premio de fidelidade agora?".
    bool confirmarPremioFidelidade = false;
    // Cancelling a stored order without reusing its pre-sale deletes the
    // pre-sale (other issuers leave it as it is).
    bool excluirPrevendaAoCancelarPedido = false;
    // A card is only enabled, without the confirmation.
    bool cartaoSoHabilita = false;
    // The due dates of a card's instalments may be changed.
    bool alteraVencimentoCartao = false;
    // The discount is only allowed on cash.
    bool descontoSoEmDinheiro = false;
    // The customer's discount on a sale from a pre-sale.
    bool descontoClienteNaPrevenda = false;
    // Discounts (percentage and amount) are allowed on a sale of any origin.
    bool descontoQualquerOrigem = false;
    // A pre-sale's payment type admits the other tenders of
    // formaPagamentoCabeNaPrevenda.
    bool outrasFormasDaPrevenda = false;
    // The customer-credit tender references the credit launches one by one
    // and the settlement amortises those (creditosReferenciados, or the
    // payment's credit entries in mode "D").
    bool creditoReferenciado = false;
    // The customer-credit tender takes any amount without comparing it with
    // the customer's credit; the settlement amortises what the credit holds.
    bool creditoSemConferencia = false;
    // The store-credit dialog asks six numbers of days (one per instalment)
    // instead of the customer's due-day rule.
    bool crediarioSeisPrazos = false;
    // The customer's due-date type "4" runs by interval.
    bool doisVencimentosPorIntervalo = false;
    PerfilOpcoesNFe opcoesNFe;
    PerfilFormDestinatario formDestinatario;
    PerfilDestinatario destinatario;
};

inline constexpr const char* ARQUIVO_INSTALACAO = "Instalacao.ini";

// Reads the settings from the file (a missing file gives the defaults).
ConfiguracaoPerfil lerConfiguracaoPerfil(const QString& caminhoIni);
// Reads "Instalacao.ini" of the installation folder.
ConfiguracaoPerfil lerConfiguracaoPerfil();

PerfilInstalacao calcularPerfilInstalacao(const QString& vEmpresa, const QString& cnpjEmitente,
                                          const ConfiguracaoPerfil& configuracao);
// The same with the settings of the installation folder.
PerfilInstalacao carregarPerfilInstalacao(const QString& vEmpresa, const QString& cnpjEmitente);

// The profile code is one of the codes (upper-cased, trailing blanks ignored).
bool perfilNaLista(const QString& vEmpresa, const QStringList& perfis);
// The tax number's digits are those of one entry; a number without digits
// matches nothing.
bool documentoNaLista(const QString& documento, const QStringList& lista);
