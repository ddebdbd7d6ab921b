#pragma once
// The revival after a continue: `o_ContinueAction` clears the dangers on
// screen (fliers, fire and spike platforms become safe platforms), stands
// a new player on a platform in reach, and hands over to
// `o_ResumeScrolling`, which shows the run-start label and then brings the
// scroll back to its running speed. `o_FreeBossContinue` starts the return
// for a free continue at a boss.

class CInstance;

void kwl_Object_o_ContinueAction_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueAction_Step_1(CInstance* self, CInstance* other);
void kwl_Object_o_ContinueAction_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_ResumeScrolling_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_ResumeScrolling_Step_0(CInstance* self, CInstance* other);
void kwl_Object_o_ResumeScrolling_PreCreate_0(CInstance* self, CInstance* other);

void kwl_Object_o_FreeBossContinue_Create_0(CInstance* self, CInstance* other);
void kwl_Object_o_FreeBossContinue_PreCreate_0(CInstance* self, CInstance* other);
