#pragma once
// The reserved places of the object list hold objects the game never
// makes; each has only a pre-create event, which runs the inherited one.

class CInstance;

void kwl_Object___reserved_object_21_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object___reserved_object_26_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object___reserved_object_202_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object___reserved_object_204_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object___reserved_object_205_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object___reserved_object_236_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object___reserved_object_237_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object___reserved_object_238_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object___reserved_object_239_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object___reserved_object_240_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object___reserved_object_241_PreCreate_0(CInstance* self, CInstance* other);
void kwl_Object___reserved_object_242_PreCreate_0(CInstance* self, CInstance* other);
