#pragma once
// Joins the texture layer to the data file's load: the EMBI and TGIN chunk
// readers in the reader table, and the texture services the texture-page
// and sprite readers call. Programs that load data files call it once at
// start-up (and tests after they reset those tables).

void Texture_InstallServices();
