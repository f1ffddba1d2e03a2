/*
 * Fills a world scene with moving farm life: clouds, a windmill, a truck, butterflies, a banker,
 * visitors, falling weather and sparkles under the finger. Build makes one layer right over the
 * background for the scenery, while the visitors, the weather, the banker's route and the touch
 * effects hang on the canvas itself, placed by the index of an object already there. The steps
 * only create objects, check values and connect components; the components do the moving. Their
 * order matters, since the weather is placed by the visitors object. Looks that differ by world
 * are read from that world's entry under "/worlds".
 */
#include "scenes/FarmLifeScene.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>

#include "boosters/BoosterTruckSpeed.h"
#include "farm/BankerFigure.h"
#include "farm/BehaviorBanker.h"
#include "farm/Bubble.h"
#include "farm/Butterfly.h"
#include "farm/Clients.h"
#include "farm/Clouds.h"
#include "farm/FallingPictures.h"
#include "farm/FollowTruck.h"
#include "farm/RotateAnimation.h"
#include "farm/TruckDrive.h"
#include "farm/Visitor.h"
#include "farm/VisitorQueue.h"
#include "feedback/SwipeTrail.h"
#include "platform/Engine.h"
#include "platform/GameObject.h"
#include "platform/Scene.h"
#include "platform/Ui.h"
#include "scenes/SceneKit.h"
#include "scenes/SceneValues.h"
#include "scenes/WorldScenes.h"

namespace quillow {

namespace {

// Keeps references to the scene and the values, which must outlive it. canvas_ and life_ are null
// until Build sets them, so the other steps can run only from there.
class FarmLifeBuilder {
  public:
    FarmLifeBuilder(Scene& scene, int world, const SceneValues& values)
        : scene_(scene), world_(world), v_(values) {}

    void Build();

  private:
    [[noreturn]] void Fail(const std::string& what) const {
        throw std::runtime_error("scene values: " + v_.file().string() + ": " + what);
    }
    GameObject* Make(const std::string& name, GameObject* parent, LayoutRect rect = {}) {
        return MakeObject(scene_, name, parent, rect);
    }
    LayoutRect Rect(const std::string& key) const { return v_.Rect(key); }
    // The key of this world's look ("/worlds/1/windmill").
    std::string Look(const std::string& key) const {
        return "/worlds/" + std::to_string(world_) + "/" + key;
    }
    // Reads any pair of numbers, not just positions: the banker's scale and the visitors'
    // directions come through here too. The limit also keeps the step to float harmless for whole
    // units, which a float holds exactly up to 16777216.
    Vec2 Point(const std::string& key) const {
        const std::vector<double> xy = v_.Numbers(key);
        if (xy.size() != 2) {
            Fail(key + ": needs [x, y]");
        }
        // The clouds and butterflies place themselves in whole units.
        if (std::fabs(xy[0]) > 1e7 || std::fabs(xy[1]) > 1e7) {
            Fail(key + ": must lie within -10000000 to 10000000 units");
        }
        return {static_cast<float>(xy[0]), static_cast<float>(xy[1])};
    }

    void BuildClouds();
    void BuildWindmill();
    void BuildTruck();
    void BuildButterflies();
    void BuildBanker();
    void BuildVisitors();
    void BuildWeather();
    void BuildTouchBurst();

    Scene& scene_;
    int world_;
    const SceneValues& v_;
    GameObject* canvas_ = nullptr;
    GameObject* life_ = nullptr;
};

void FarmLifeBuilder::Build() {
    canvas_ = scene_.Find("Canvas");
    GameObject* background = scene_.Find("Canvas/Background");
    if (canvas_ == nullptr || background == nullptr) {
        throw std::logic_error("scene set-up: the world scene has no Canvas/Background");
    }
    // Checked before any look is read, so a file with too few or too many worlds fails in every
    // world, not just in the one whose entry is missing.
    if (v_.Count("/worlds") != static_cast<size_t>(kWorldCount)) {
        Fail("/worlds: needs one look per world");
    }
    // Right over the background, so the field, the workers and the HUD are all drawn over it.
    life_ = Make("FarmLife", canvas_);
    life_->SetSiblingIndex(background->GetSiblingIndex() + 1);
    // Within the layer, later objects are drawn over earlier ones, so the truck passes in front of
    // the windmill and the clouds stay behind both. BuildWeather must come after BuildVisitors,
    // whose object it looks up.
    BuildClouds();
    BuildWindmill();
    BuildTruck();
    BuildButterflies();
    BuildBanker();
    BuildVisitors();
    BuildWeather();
    BuildTouchBurst();
}

void FarmLifeBuilder::BuildClouds() {
    GameObject* sky = Make("Clouds", life_, {Point("/clouds/origin"), {}});
    auto* clouds = sky->AddComponent<Clouds>();
    clouds->speed = v_.Int("/clouds/speed");
    clouds->typesClouds = v_.Strings("/clouds/typesClouds");
    // Each cloud made below starts with the first picture, so an empty list has to be refused
    // before the loop.
    if (clouds->typesClouds.empty()) {
        Fail("/clouds/typesClouds: needs at least one picture");
    }
    const LayoutRect size = Rect("/clouds/size");
    const nlohmann::json& positions = v_.Value("/clouds/positions");
    for (size_t i = 0; i < positions.size(); ++i) {
        const auto& xy = positions[i];
        // The entries are raw JSON, so their form is checked by hand. The order of the tests
        // matters: the type checks stop the condition before get<double> would throw on something
        // like ["a", 3], and the size check comes before the elements are touched.
        if (!xy.is_array() || xy.size() != 2 || !xy[0].is_number() || !xy[1].is_number() ||
            std::fabs(xy[0].get<double>()) > 1e7 || std::fabs(xy[1].get<double>()) > 1e7) {
            Fail("/clouds/positions: each entry is [x, y], within -10000000 to 10000000 units");
        }
        GameObject* o = Make("Cloud" + std::to_string(i), sky,
                             {{xy[0].get<float>(), xy[1].get<float>()}, size.size});
        clouds->сlouds.push_back(AddImage(o, clouds->typesClouds[0]));
    }
}

void FarmLifeBuilder::BuildWindmill() {
    GameObject* mill = Make("Windmill", life_, Rect("/windmill/tower"));
    AddImage(mill, v_.String(Look("windmill")));
    // A child of the tower, so its rectangle is measured from the tower and the rotation turns the
    // sails alone. The tower's picture depends on the world; the sails' does not.
    GameObject* sails = Make("Sails", mill, Rect("/windmill/sails"));
    AddImage(sails, "windmill_sails");
    sails->AddComponent<RotateAnimation>();
}

void FarmLifeBuilder::BuildTruck() {
    GameObject* truck = Make("Truck", life_, Rect("/truck/body"));
    AddImage(truck, v_.String(Look("truck")));
    auto* drive = truck->AddComponent<TruckDrive>();
    drive->fromX = static_cast<float>(v_.Number("/truck/fromX"));
    drive->toX = static_cast<float>(v_.Number("/truck/toX"));
    drive->speed = static_cast<float>(v_.Number("/truck/speed"));
    // Written as "not greater" instead of "less or equal" so that a NaN is refused too, since
    // every comparison with NaN is false. The later checks of this form work the same way.
    if (!(drive->toX > drive->fromX) || !(drive->speed > 0.0f)) {
        Fail("/truck: the road runs from fromX to a larger toX at a speed above 0");
    }
    // Drawn over the painted wheels only while the booster spins them.
    GameObject* wheels = Make("Wheels", truck, {{0.0f, 0.0f}, Rect("/truck/body").size});
    AddImage(wheels, "truck_wheels_fast")->SetEnabled(false);
    // One animator, shared: the truck's drive and the truck-speed booster both receive this
    // pointer. Its state is chosen here once and it is left switched off.
    auto* animator = wheels->AddComponent<Animator>();
    animator->Play("Rumble");
    animator->SetEnabled(false);
    drive->wheels = animator;
    // An object without a picture that marks the spot for the cargo. As a child of the truck it
    // moves along with it.
    GameObject* bed = Make("CargoPoint", truck, {Point("/truck/cargoPoint"), {}});

    // The cargo rides as its own object, kept on the truck's bed.
    GameObject* cargo = Make("TruckCargo", life_, {{}, Rect("/truck/cargoSize").size});
    AddImage(cargo, v_.String(Look("cargo")));
    cargo->AddComponent<FollowTruck>()->followObject = bed;
    // Puts the cargo on the bed from the start instead of at the layer's origin. Truck and cargo
    // share a parent, so the two local positions can be added: a truck at (-400, -600) with its
    // bed at (30, 50) gives (-370, -550).
    cargo->localPosition = truck->localPosition + bed->localPosition;

    // The booster button must already be in the scene, so the part that creates it has to be built
    // before this one.
    GameObject* button = scene_.Find("BoosterTruck");
    auto* booster = button != nullptr ? button->GetComponent<BoosterTruckSpeed>() : nullptr;
    if (booster == nullptr) {
        throw std::logic_error("scene set-up: the world scene has no truck-speed booster");
    }
    booster->carWheelsAnim = animator;
}

void FarmLifeBuilder::BuildButterflies() {
    GameObject* group = Make("Butterflies", life_);
    auto* butterflies = group->AddComponent<Butterfly>();
    butterflies->speed = v_.Int("/butterflies/speed");
    const LayoutRect size = Rect("/butterflies/size");
    // Read once, as all flyers of a world share one picture.
    const std::string flyer = v_.String(Look("flyer"));
    const nlohmann::json& positions = v_.Value("/butterflies/positions");
    for (size_t i = 0; i < positions.size(); ++i) {
        const auto& xy = positions[i];
        // The same hand check as for the clouds, with the types tested before the numbers are
        // read.
        if (!xy.is_array() || xy.size() != 2 || !xy[0].is_number() || !xy[1].is_number() ||
            std::fabs(xy[0].get<double>()) > 1e7 || std::fabs(xy[1].get<double>()) > 1e7) {
            Fail(
                "/butterflies/positions: each entry is [x, y], within -10000000 to 10000000 units");
        }
        GameObject* o = Make("Butterfly" + std::to_string(i), group,
                             {{xy[0].get<float>(), xy[1].get<float>()}, size.size});
        butterflies->сlouds.push_back(AddImage(o, flyer));
        // Each butterfly has an animator of its own, while the single Butterfly component on the
        // group holds the images of them all.
        o->AddComponent<Animator>()->Play("Float");
    }
}

void FarmLifeBuilder::BuildBanker() {
    // The banker has his own list of worlds, apart from "/worlds", and only Profit is read from
    // it. Speed, route and start are the same in every world.
    const std::string w = "/banker/worlds/" + std::to_string(world_);
    // The route holds no picture but the pay labels: in front of the field and the workers, so a
    // label rising beside the banker at the field's corner is never hidden under a crop.
    GameObject* route = Make("BankerRoute", canvas_, {Point("/banker/routePosition"), {}});
    GameObject* workers = scene_.Find("Canvas/Workers");
    if (workers == nullptr) {
        throw std::logic_error("scene set-up: the world scene has no Canvas/Workers");
    }
    route->SetSiblingIndex(workers->GetSiblingIndex() + 1);
    route->localScale = Point("/banker/routeScale");
    // A factor of 0 would flatten the route to a line or a point, and a negative one would mirror
    // it.
    if (route->localScale.x <= 0.0f || route->localScale.y <= 0.0f) {
        Fail("/banker/routeScale: both factors must be above 0");
    }
    // The banker is two objects. This one walks the route and has no picture; the visible figure
    // lies in the scenery layer, behind the field, and is given this one to follow.
    GameObject* walker = Make("Banker", route, {Point("/banker/start"), {}});
    auto* banker = walker->AddComponent<BehaviorBanker>();
    banker->Profit = v_.Number(w + "/Profit");
    banker->Speed = static_cast<float>(v_.Number("/banker/Speed"));
    if (!(banker->Speed > 0.0f) || !(banker->Profit >= 0.0)) {
        Fail("/banker: Speed must be above 0 and Profit 0 or more");
    }
    GameObject* figure = Make("BankerFigure", life_, Rect("/banker/figure"));
    AddImage(figure, "banker");
    auto* follow = figure->AddComponent<BankerFigure>();
    follow->banker = walker;
    auto* animator = figure->AddComponent<Animator>();
    // Always walking: the bob and the stepping frame; he starts facing right, as his first leg up
    // the left side leads to the top leg, walked to the right.
    animator->SetFloat("X", 1.0f);
    follow->animator = animator;
    // Starts the figure where the walker stands rather than at its layout position. The route's
    // matrix scales and then shifts the walker's point: with the route at (100, -200), a scale of
    // (2, 2) and the walker at (10, 30), the figure begins at (120, -140).
    figure->SetPosition(route->LocalMatrix().Apply(walker->localPosition));
}

void FarmLifeBuilder::BuildVisitors() {
    // In front of the field and the workers, under the HUD: the hearts and coin labels may lean
    // over the field's edge. Nothing here takes a tap.
    GameObject* group = Make("Visitors", canvas_);
    GameObject* workers = scene_.Find("Canvas/Workers");
    if (workers == nullptr) {
        throw std::logic_error("scene set-up: the world scene has no Canvas/Workers");
    }
    // The banker's route took this same index a step earlier and now moves up by one. With the
    // workers at index 5, the visitors get 6 and the route 7, so his pay labels are drawn over the
    // visitors.
    group->SetSiblingIndex(workers->GetSiblingIndex() + 1);
    auto* clients = group->AddComponent<Clients>();
    auto* queue = group->AddComponent<VisitorQueue>();
    queue->clients = clients;
    queue->profitPerVisit = v_.Number("/visitors/profitPerVisit");
    queue->pauseSeconds = static_cast<float>(v_.Number("/visitors/pauseSeconds"));
    queue->stagger = static_cast<float>(v_.Number("/visitors/stagger"));
    if (!(queue->profitPerVisit >= 0.0) || !(queue->pauseSeconds >= 0.0f) ||
        !(queue->stagger >= 0.0f)) {
        Fail("/visitors: profitPerVisit, pauseSeconds and stagger must be 0 or more");
    }
    const LayoutRect size = Rect("/visitors/size");
    // Dressed for the world's season: each figure's picture name with the season's ending.
    const std::string clothes = v_.String(Look("clothes"));
    const size_t n = v_.Count("/visitors/figures");
    // The loop below leaves the first four active without looking at anything else, so the file
    // must supply them.
    if (n < 4) {
        Fail("/visitors/figures: needs at least the four figures that are always there");
    }
    for (size_t i = 0; i < n; ++i) {
        const std::string at = "/visitors/figures/" + std::to_string(i);
        GameObject* o =
            Make("Visitor" + std::to_string(i), group, {Point(at + "/position"), size.size});
        // The two strings are simply joined: "visitor1" with the ending "_winter" asks for the
        // picture "visitor1_winter".
        AddImage(o, v_.String(at + "/sprite") + clothes);
        auto* visitor = o->AddComponent<Visitor>();
        const LayoutRect heartRect = Rect(at + "/heart");
        GameObject* heartBack = Make("HeartBack", o, heartRect);
        AddImage(heartBack, "heart_empty");
        // Lies exactly over the empty heart, with the same centre and size. At a fill of 0 only
        // the empty one shows, and raising fillAmount uncovers the full heart along the vertical.
        GameObject* heart = Make("Heart", heartBack, {{}, heartRect.size});
        visitor->heart = AddImage(heart, "heart");
        visitor->heart->fillMethod = FillMethod::Vertical;
        visitor->heart->fillAmount = 0.0f;
        const float seconds = static_cast<float>(v_.Number(at + "/time"));
        if (!(seconds > 0.0f)) {
            Fail(at + "/time: a visit lasts more than 0 s");
        }
        // visitSeconds, directions and the Visitors list are parallel: entry i of each belongs to
        // the same figure. All three must grow in the same pass.
        queue->visitSeconds.push_back(seconds);
        queue->directions.push_back(Point(at + "/direction"));
        clients->Visitors.push_back(o);
        // With six figures in the file, Visitor0 to Visitor3 start visible and Visitor4 and
        // Visitor5 start hidden.
        if (i >= 4) {
            o->SetActive(false);
        }
    }
}

void FarmLifeBuilder::BuildWeather() {
    const std::vector<std::string> pictures = v_.Strings(Look("weatherPictures"));
    const int count = v_.Int(Look("weatherCount"));
    const std::vector<double> sizes = v_.Numbers(Look("weatherSizes"));
    auto* weather = Make("Weather", canvas_)->AddComponent<FallingPictures>();
    weather->speed = static_cast<float>(v_.Number(Look("weatherSpeed")));
    weather->sway = static_cast<float>(v_.Number(Look("weatherSway")));
    weather->swayPeriod = static_cast<float>(v_.Number(Look("weatherSwayPeriod")));
    if (count < 0 || count > 500) {
        Fail(Look("weatherCount") + ": from 0 to 500 pictures");
    }
    // A count of 0 is a valid choice for a world without falling weather, and only then may the
    // picture list be empty. The sizes are checked in either case.
    if (count > 0 && pictures.empty()) {
        Fail(Look("weatherPictures") + ": falling weather needs at least one picture");
    }
    // The size list is later indexed with a remainder by its length, so it must not be empty.
    if (sizes.empty() || std::any_of(sizes.begin(), sizes.end(),
                                     [](double d) { return !(d > 0.0) || d > 1000.0; })) {
        Fail(Look("weatherSizes") + ": each size is above 0 and at most 1000 units");
    }
    if (!(weather->speed >= 0.0f) || !(weather->sway >= 0.0f) || !(weather->swayPeriod >= 0.1f)) {
        Fail(Look("weather") + ": speed and sway are 0 or more, the sway period at least 0.1 s");
    }
    const LayoutRect band = Rect("/weather/band");
    if (!(band.size.x > 0.0f) || !(band.size.y > 0.0f) || band.size.x > 1e5f ||
        band.size.y > 1e5f || std::fabs(band.position.x) > 1e5f ||
        std::fabs(band.position.y) > 1e5f) {
        Fail("/weather/band: a band of some size, within 100000 units");
    }
    // Turns a centre and a size into edges: a band at y 100 and 2000 high runs from 1100 down to
    // -900.
    weather->top = band.position.y + band.size.y * 0.5f;
    weather->bottom = band.position.y - band.size.y * 0.5f;
    weather->halfWidth = band.size.x * 0.5f;
    const int seed = v_.Int("/weather/seed");
    // Tested before the cast, because a negative number would wrap round to a huge unsigned one;
    // -1 would become 18446744073709551615.
    if (seed < 0) {
        Fail("/weather/seed: 0 or more");
    }
    weather->seed = static_cast<uint64_t>(seed);
    // In front of the field, the workers and the visitors, under the HUD and the panels; the
    // pictures take no taps.
    GameObject* visitors = scene_.Find("Canvas/Visitors");
    // Needs no null check, as BuildVisitors has just made this object. The weather slips in
    // between the visitors and the banker's route, which moves up once more.
    weather->gameObject->SetSiblingIndex(visitors->GetSiblingIndex() + 1);
    // Only x is shifted to the band's centre. The height is already contained in top and bottom,
    // so moving y as well would count it twice.
    weather->gameObject->localPosition = {band.position.x, 0.0f};
    for (int i = 0; i < count; ++i) {
        // Sizes and pictures each repeat in turn. With three sizes and two pictures, number 4 gets
        // size 4 % 3 = 1 and picture 4 % 2 = 0, and the pairs start over after six.
        const float side = static_cast<float>(sizes[static_cast<size_t>(i) % sizes.size()]);
        GameObject* o = Make("Fall" + std::to_string(i), weather->gameObject, {{}, {side, side}});
        weather->pictures.push_back(
            AddImage(o, pictures[static_cast<size_t>(i) % pictures.size()]));
    }
}

void FarmLifeBuilder::BuildTouchBurst() {
    GameObject* touch = Make("TouchBurst", canvas_);
    // Over the farm and the controls, under the first panel and every one after it: a touch on an
    // open panel leaves no sparkles over its window.
    GameObject* firstPanel = canvas_->Find("PanelBonusLvlUp");
    if (firstPanel == nullptr) {
        Fail("the world scene has no Canvas/PanelBonusLvlUp to keep the touch's sparkles under");
    }
    // Taking the panel's own index pushes that panel and those after it up by one: a panel at 20
    // moves to 21 and the touch object sits at 20, just beneath it.
    touch->SetSiblingIndex(firstPanel->GetSiblingIndex());
    auto* sparks = Make("Sparkles", touch)->AddComponent<ParticleSystem>();
    sparks->color = v_.HexColor("/touch/color");
    sparks->burst = v_.Int("/touch/burst");
    // No steady stream and no loop, which leaves the burst as the only source of particles. Bubble
    // gets this system to work with.
    sparks->rate = 0.0f;
    sparks->loop = false;
    sparks->lifetime = static_cast<float>(v_.Number("/touch/lifetime"));
    sparks->speed = static_cast<float>(v_.Number("/touch/speed"));
    sparks->particleSize = static_cast<float>(v_.Number("/touch/particleSize"));
    touch->AddComponent<Bubble>()->particle = sparks;

    auto* trail = touch->AddComponent<SwipeTrail>();
    trail->spacing = static_cast<float>(v_.Number("/trail/spacing"));
    trail->lifetime = static_cast<float>(v_.Number("/trail/lifetime"));
    const float size = static_cast<float>(v_.Number("/trail/size"));
    const int count = v_.Int("/trail/count");
    // Checked before the images are made, so a trail always has at least one sparkle to use.
    if (count < 1 || trail->spacing <= 0.0f || trail->lifetime <= 0.0f) {
        throw std::runtime_error("scene values: " + v_.file().string() +
                                 ": /trail: needs at least one sparkle, a spacing and a lifetime "
                                 "above 0");
    }
    const Color tint = v_.HexColor("/trail/color");
    // The sparkles are made once, up front, and handed to the trail as a fixed set whose size
    // comes from the file.
    for (int i = 0; i < count; ++i) {
        Image* sparkle =
            AddImage(Make("Trail" + std::to_string(i), touch, {{}, {size, size}}), "particle");
        sparkle->color = tint;
        trail->sparkles.push_back(sparkle);
    }
}

}  // namespace

std::filesystem::path FarmLifeValuesFile(const std::filesystem::path& dataDir) {
    return dataDir / "scenes" / "farmlife.json";
}

// The builder exists only during this call; what remains are the objects and components now in the
// scene.
void BuildFarmLifeScene(Scene& scene, int world, const SceneValues& values) {
    FarmLifeBuilder(scene, world, values).Build();
}

}  // namespace quillow
