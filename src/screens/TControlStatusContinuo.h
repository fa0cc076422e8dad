#pragma once

// The steps of the live-data viewers' control timer (the timer's tag). The list uses
// csNone to csAtualizaValores and csCloseForm; the others belong to tests that read
// parameters.
enum TControlStatusContinuo {
    csNone = 0,
    csFinalizaContinuo = 1,
    csIniciaContinuo = 2,
    csNextPage = 3,
    csBackPage = 4,
    csAtualizaValores = 5,
    csIniciarTeste = 6,
    csLimpaPids = 7,
    csConfiguraTeste = 8,
    csConfiguraPids = 9,
    csCloseForm = 10,
};
