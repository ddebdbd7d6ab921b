#pragma once
// The online-service built-ins as the desktop answers them, without any
// service: achievements and leaderboards (with the older social-gaming
// names), cloud saves, advertising, analytics and store ratings. Most do
// nothing or answer a fixed value; the post built-ins check their arguments
// and then find achievements unavailable; the cloud built-ins read what
// they would save and answer the request id that no event ever follows.
// Registered by the engine maker's group (VexaFunctions.cpp).

#include <cstdint>

struct RValue;
class CInstance;

// The result map a cloud back end would deliver (asynchronous event 67):
// "id", "errorString", "resultString", "status", "description", from the
// received bytes of `size` whose first `offset` are the description.
// Answers 67 with the map's id in `*outMap`.
int32_t Cloud_AsyncResult(int32_t id, int32_t status, const char* bytes, int32_t size, int32_t offset,
                          int32_t* outMap);

void F_ServiceNothing(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ServiceZero(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_ServiceEmptyText(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

void F_AchievementAvailable(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AchievementPost(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AchievementEvent(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AchievementMapLeaderboard(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

void F_CloudFileSave(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_CloudStringSave(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_CloudSynchronise(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

void F_AdsEnable(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AdsDisable(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AdsDisplaySize(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AdsMove(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);

void F_AnalyticsEvent(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
void F_AnalyticsEventExt(RValue& result, CInstance* self, CInstance* other, int argc, RValue* args);
