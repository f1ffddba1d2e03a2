/*
 * Builds a playable farm screen in code: a ten by ten field, workers, a top bar, a booster,
 * upgrade buttons and an optional level-up panel. BuildDemoFarm creates the objects, and the
 * behaviours attached to them then run the scene. Cells grow by themselves until a pointer or a
 * worker's downward ray calls Collect(), which resets the cell and spawns a coin label from the
 * scene's "CoinLabel" template. The pick counter and the swipe flag are shared by the whole
 * program, so each build resets them. The balance, level and prices are fixed texts that
 * harvesting does not change.
 */
#include "platform/desktop/DemoFarm.h"

#include <string>

#include "platform/Engine.h"
#include "platform/Physics2D.h"
#include "platform/Random.h"
#include "platform/Scene.h"
#include "platform/Ui.h"

namespace quillow {

namespace {

// Successful harvests made by the player since the last build; those made by workers are not
// counted.
int gPicked = 0;
constexpr float kCell = 88.0f;
constexpr float kFieldCentreY = 20.0f;
const Color kGold = Color::Rgba(0xFF, 0xDC, 0x46);

// Maps an index from 0 to 99 to a cell's centre, row by row from the top left, with y pointing up.
// The 4.5 is the midpoint of 0 to 9, which centres the grid on x = 0 and kFieldCentreY. Index 0
// gives (-396, 416); index 37 is column 7 of row 3 and gives (220, 152).
Vec2 CellPosition(int index) {
    const int col = index % 10;
    const int row = index / 10;
    return {(static_cast<float>(col) - 4.5f) * kCell,
            kFieldCentreY + (4.5f - static_cast<float>(row)) * kCell};
}

// Images start with raycastTarget off, so scenery does not take the pointer from what lies
// beneath. Callers that want an image to be hit switch it on afterwards through the returned
// object.
GameObject* AddImage(Scene& scene, const std::string& name, GameObject* parent, Vec2 at, Vec2 size,
                     const std::string& sprite, Color color = {}) {
    GameObject* o = scene.CreateObject(name, parent);
    o->localPosition = at;
    o->size = size;
    auto* image = o->AddComponent<Image>();
    image->sprite = sprite;
    image->color = color;
    image->raycastTarget = false;
    return o;
}

Text* AddText(Scene& scene, const std::string& name, GameObject* parent, Vec2 at, Vec2 size,
              const std::string& text, float fontSize, Color color = {},
              TextAlign align = TextAlign::Center) {
    GameObject* o = scene.CreateObject(name, parent);
    o->localPosition = at;
    o->size = size;
    auto* label = o->AddComponent<Text>();
    label->text = text;
    label->fontSize = fontSize;
    label->color = color;
    label->alignment = align;
    return label;
}

// Rises, then fades and removes itself.
class DemoCoinLabel : public Behaviour<DemoCoinLabel> {
  public:
    float age = 0.0f;
    void Update() override {
        age += Time().deltaTime;
        // Climbs at 100 units a second for the first half second, about 50 units in all, whatever
        // the frame rate.
        gameObject->localPosition.y += (age < 0.5f ? 100.0f : 0.0f) * Time().deltaTime;
        // Opaque until 0.9 s, then linear to zero at 1.3 s: at 1.1 s the alpha is 0.5. The clamp
        // matters from 1.3 s until removal at 1.4 s, when the formula would go negative.
        const float alpha = age < 0.9f ? 1.0f : std::max(0.0f, 1.0f - (age - 0.9f) / 0.4f);
        // The coin and the amount are separate child objects, so the alpha is written through the
        // whole tree; their colours stay as they were.
        gameObject->ForEachInTree([alpha](GameObject& o) {
            if (auto* image = o.GetComponent<Image>()) {
                image->color.a = alpha;
            }
            if (auto* text = o.GetComponent<Text>()) {
                text->color.a = alpha;
            }
        });
        if (age >= 1.4f) {
            engine().Destroy(gameObject);
        }
    }
};

// One field cell, which grows from stage 0 to stage 3 and can be harvested from stage 1 on. `crop`
// and `animator` must be set before Start() runs, since Show() and Update() use them unchecked.
class DemoCell : public Behaviour<DemoCell>,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
  public:
    // Shared by all cells: the cell where a drag begins sets it, and the other cells read it when
    // the pointer enters them.
    static inline bool swipe = false;
    Image* crop = nullptr;
    Animator* animator = nullptr;
    // Prefix of the sprite name; Show() adds the stage, as in "crop1_stage2".
    std::string kind = "crop0";
    int stage = 0;
    float time = 0.0f;
    float growSeconds = 3.0f;

    // A cloned cell starts with pointers into the original's tree; remapping makes it drive its
    // own crop.
    void RemapReferences(const CloneMap& map) override {
        map.Remap(crop);
        map.Remap(animator);
    }
    void Start() override { Show(); }
    void Update() override {
        time += Time().deltaTime;
        if (stage < 3 && time >= growSeconds) {
            // Restarting from zero drops any overshoot, so a long frame advances the crop by one
            // stage at most.
            time = 0.0f;
            ++stage;
            Show();
            animator->Play("GrowGlow");
        }
    }
    void Show() { crop->sprite = kind + "_stage" + std::to_string(stage); }
    void Collect(bool byPlayer) {
        // An empty cell ignores the call. This is what keeps a worker's ray, cast on every walking
        // frame, or a repeated pointer event from paying twice for one crop.
        if (stage == 0) {
            return;
        }
        animator->Play("Picking");
        if (byPlayer) {
            ++gPicked;
        }
        // Kept before the reset, because the label's amount depends on the stage that was
        // harvested.
        const int paid = stage;
        stage = 0;
        time = 0.0f;
        Show();
        // Without the template the harvest still counts and only the label is left out.
        if (GameObject* label = gameObject->scene()->FindTemplate("CoinLabel")) {
            GameObject* copy =
                engine().Instantiate(*label, nullptr, gameObject->position() + Vec2{0.0f, 30.0f});
            // Stage 3 shows "+36.5": 3 * 12 with a fixed ".5" appended. The template must contain
            // a Text, which MakeCoinLabel provides.
            copy->GetComponentInChildren<Text>()->text = "+" + std::to_string(paid * 12) + ".5";
        }
    }
    void OnPointerClick(PointerEventData&) override { Collect(true); }
    void OnPointerEnter(PointerEventData&) override {
        if (swipe) {
            Collect(true);
        }
    }
    void OnBeginDrag(PointerEventData&) override {
        swipe = true;
        // The pointer entered this cell before `swipe` was set, so OnPointerEnter did not collect
        // it; the drag's first cell is harvested here.
        Collect(true);
    }
    void OnDrag(PointerEventData&) override {}
    void OnEndDrag(PointerEventData&) override { swipe = false; }
};

// Walks to a randomly chosen cell, rests for a second and chooses again, harvesting cells its ray
// meets on the way.
class DemoWorker : public Behaviour<DemoWorker> {
  public:
    Animator* animator = nullptr;
    float speed = 160.0f;
    Vec2 target;
    float rest = 0.0f;
    void RemapReferences(const CloneMap& map) override { map.Remap(animator); }
    void Start() override { Choose(); }
    void Choose() {
        target = CellPosition(platform().random->Range(0, 100));
        const Vec2 d = target - gameObject->localPosition;
        // X becomes -1, 0 or 1, but Y is never 0 while walking: a level walk counts as upward.
        // Going right along a row gives (1, 1), and (0, 0) is left to mean resting.
        animator->SetFloat("X", d.x == 0.0f ? 0.0f : (d.x > 0.0f ? 1.0f : -1.0f));
        animator->SetFloat("Y", d.y >= 0.0f ? 1.0f : -1.0f);
    }
    void Update() override {
        // Resting skips both the movement and the ray. The frame that ends the rest only picks a
        // target; walking resumes on the next one.
        if (rest > 0.0f) {
            rest -= Time().deltaTime;
            if (rest <= 0.0f) {
                Choose();
            }
            return;
        }
        gameObject->localPosition =
            MoveTowards(gameObject->localPosition, target, speed * Time().deltaTime);
        // The exact comparison relies on MoveTowards returning the target itself on the last step
        // rather than a point close to it.
        if (gameObject->localPosition == target) {
            rest = 1.0f;
            animator->SetFloat("X", 0.0f);
            animator->SetFloat("Y", 0.0f);
        }
        if (auto hit = Raycast(*gameObject->scene(), gameObject->position(), {0.0f, -1.0f})) {
            if (auto* cell = hit.collider->gameObject->GetComponent<DemoCell>()) {
                // Passing false keeps the worker's harvest out of gPicked.
                cell->Collect(false);
            }
        }
    }
};

// With a null parent the label becomes the scene's template, otherwise an ordinary object. Neither
// gets DemoCoinLabel here, so a label stays put until the caller adds that behaviour.
GameObject* MakeCoinLabel(Scene& scene, GameObject* parent, Vec2 at, const std::string& amount) {
    GameObject* root = parent == nullptr ? scene.CreateTemplate("CoinLabel")
                                         : scene.CreateObject("CoinLabel", parent);
    root->localPosition = at;
    AddImage(scene, "Coin", root, {-58.0f, 0.0f}, {46.0f, 46.0f}, "coin");
    AddText(scene, "Amount", root, {26.0f, 0.0f}, {130.0f, 56.0f}, amount, 40.0f, kGold,
            TextAlign::Left);
    return root;
}

// `affordable` chooses only the sprites and the price colour; a locked button is still a pointer
// target and shows its own pressed sprite.
void BuildUpgrade(Scene& scene, GameObject* parent, float x, const std::string& icon,
                  const std::string& price, int level, bool affordable) {
    GameObject* button = AddImage(scene, "Upgrade" + icon, parent, {x, -780.0f}, {330.0f, 300.0f},
                                  affordable ? "btn_upgrade" : "btn_upgrade_locked");
    button->GetComponent<Image>()->raycastTarget = true;
    auto* control = button->AddComponent<Button>();
    control->pressedSprite = affordable ? "btn_upgrade_pressed" : "btn_upgrade_locked_pressed";
    AddImage(scene, "Icon", button, {0.0f, 68.0f}, {106.0f, 106.0f}, icon);
    AddImage(scene, "PriceCoin", button, {-98.0f, -33.0f}, {44.0f, 44.0f}, "coin");
    AddText(scene, "Price", button, {22.0f, -33.0f}, {190.0f, 56.0f}, price, 42.0f,
            affordable ? kGold : Color{});
    AddText(scene, "Level", button, {0.0f, -98.0f}, {280.0f, 56.0f}, "LVL " + std::to_string(level),
            44.0f);
}

}  // namespace

int DemoFarmPicked() {
    return gPicked;
}

void BuildDemoFarm(Scene& scene, const DemoFarmOptions& options) {
    gPicked = 0;
    // A drag cut off by a scene change may never reach OnEndDrag, and a flag left set would
    // harvest cells on mere hovering.
    DemoCell::swipe = false;
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<Canvas>();

    // Scenery over the sky.
    AddImage(scene, "Cloud", canvas, {-300.0f, 560.0f}, {280.0f, 150.0f}, "cloud");
    AddImage(scene, "Cloud2", canvas, {320.0f, 640.0f}, {210.0f, 112.0f}, "cloud");
    GameObject* butterfly =
        AddImage(scene, "Butterfly", canvas, {-150.0f, 500.0f}, {64.0f, 64.0f}, "butterfly");
    butterfly->AddComponent<Animator>()->Play("Float");

    // The field.
    GameObject* field = scene.CreateObject("Field", canvas);
    for (int i = 0; i < 100; ++i) {
        // The first eight cells of the top row get the upgraded soil and the second crop.
        const bool upgraded = i < 8;
        GameObject* cell = AddImage(scene, "Cell" + std::to_string(i), field, CellPosition(i),
                                    {kCell, kCell}, upgraded ? "soil_upgraded" : "soil");
        cell->AddComponent<BoxCollider2D>()->boxSize = {kCell, kCell};
        // The crop is a child of the soil, so the animations that DemoCell plays act on the plant
        // alone. The sprite named here lasts until DemoCell::Start() shows the real stage.
        GameObject* crop =
            AddImage(scene, "Crop", cell, {0.0f, 4.0f}, {kCell, kCell}, "crop0_stage0");
        auto* logic = cell->AddComponent<DemoCell>();
        logic->crop = crop->GetComponent<Image>();
        logic->animator = crop->AddComponent<Animator>();
        logic->kind = upgraded ? "crop1" : "crop0";
        // Spreads the starting stages so the field looks mixed from the first frame: cell 1 starts
        // at 7 % 4 = 3, cell 13 at 92 % 4 = 0 and cell 25 at 177 % 4 = 1.
        logic->stage = (i * 7 + i / 10) % 4;
        // From 2 to 4 seconds a stage in half-second steps, repeating every five columns: cell 3
        // takes 3.5 s.
        logic->growSeconds = 2.0f + static_cast<float>(i % 5) * 0.5f;
    }
    for (int i = 0; i < options.standingCoinLabels; ++i) {
        // 37 shares no factor with 100, so the first hundred labels land on different cells: 0,
        // 37, 74, 11 and so on. They lack DemoCoinLabel and therefore neither rise nor fade.
        MakeCoinLabel(scene, canvas, CellPosition((i * 37) % 100) + Vec2{0.0f, 30.0f},
                      "+" + std::to_string(12 + i) + ".5");
    }
    // Workers, drawn over the cells.
    GameObject* workers = scene.CreateObject("Workers", canvas);
    for (int i = 0; i < options.workers; ++i) {
        GameObject* worker = scene.CreateObject("Worker" + std::to_string(i), workers);
        // Workers 0 to 5 start on cells 11, 28, 45, 62, 79 and 96. A seventh would get index 113,
        // which CellPosition places below the field, and would walk in from there.
        worker->localPosition = CellPosition(11 + i * 17);
        auto* logic = worker->AddComponent<DemoWorker>();
        logic->animator = worker->AddComponent<Animator>();
        logic->speed = 140.0f + 15.0f * static_cast<float>(i);
        AddImage(scene, "Body", worker, {0.0f, 52.0f}, {96.0f, 128.0f},
                 i % 2 == 0 ? "worker0" : "worker1");
    }
    scene.CreateObject("Labels", canvas);
    MakeCoinLabel(scene, nullptr, {}, "+0");
    // Added to the template itself, so each copy that Collect() makes rises, fades and removes
    // itself.
    scene.FindTemplate("CoinLabel")->AddComponent<DemoCoinLabel>();

    // Top bar.
    GameObject* top =
        AddImage(scene, "TopBar", canvas, {0.0f, 840.0f}, {1040.0f, 200.0f}, "topbar");
    AddImage(scene, "BalanceCoin", top, {-450.0f, 42.0f}, {62.0f, 62.0f}, "coin");
    AddText(scene, "Balance", top, {-250.0f, 42.0f}, {300.0f, 70.0f}, "12.48K", 56.0f,
            Color::Rgba(0x5B, 0x3A, 0x22), TextAlign::Left);
    GameObject* bar =
        AddImage(scene, "LevelBar", top, {200.0f, 42.0f}, {420.0f, 42.0f}, "level_bar_bg");
    GameObject* fill = AddImage(scene, "Fill", bar, {}, {420.0f, 42.0f}, "level_bar_fill");
    fill->GetComponent<Image>()->fillMethod = FillMethod::Horizontal;
    // The fill is as large as its background and is cut by this fraction: 0.62 of 420 shows about
    // 260 units.
    fill->GetComponent<Image>()->fillAmount = 0.62f;
    AddText(scene, "LevelText", bar, {0.0f, 0.0f}, {420.0f, 42.0f}, "LEVEL 7", 32.0f);
    GameObject* levelUp =
        AddImage(scene, "LevelUp", top, {460.0f, 42.0f}, {92.0f, 80.0f}, "btn_levelup");
    levelUp->AddComponent<Animator>()->Play("Pulse");
    const char* icons[] = {"icon_settings", "icon_stats", "icon_world"};
    for (int i = 0; i < 3; ++i) {
        GameObject* round = AddImage(scene, std::string("Round") + icons[i], top,
                                     {-450.0f + 115.0f * static_cast<float>(i), -45.0f},
                                     {96.0f, 96.0f}, "btn_round");
        round->GetComponent<Image>()->raycastTarget = true;
        round->AddComponent<Button>();
        AddImage(scene, "Icon", round, {0.0f, 3.0f}, {56.0f, 56.0f}, icons[i]);
    }

    // Booster at the right edge above the field's lower corner.
    GameObject* booster =
        AddImage(scene, "Booster", canvas, {440.0f, -470.0f}, {170.0f, 170.0f}, "booster_speed");
    booster->GetComponent<Image>()->raycastTarget = true;
    booster->AddComponent<Button>();
    GameObject* ring = AddImage(scene, "Ring", booster, {}, {170.0f, 170.0f}, "ring");
    ring->GetComponent<Image>()->fillMethod = FillMethod::Radial360;
    // A fixed picture of a running booster: nothing here advances the ring or the "0:45" below.
    ring->GetComponent<Image>()->fillAmount = 0.7f;
    GameObject* badge = AddImage(scene, "Badge", booster, {62.0f, 62.0f}, {50.0f, 50.0f}, "badge");
    AddText(scene, "Count", badge, {}, {50.0f, 50.0f}, "!", 32.0f);
    AddText(scene, "Countdown", booster, {0.0f, -100.0f}, {200.0f, 44.0f}, "0:45", 36.0f);

    // Upgrade panel.
    GameObject* panel = scene.CreateObject("UpgradePanel", canvas);
    BuildUpgrade(scene, panel, -345.0f, "icon_profit", "1.25K", 12, true);
    BuildUpgrade(scene, panel, 0.0f, "icon_worker", "3.40K", 3, false);
    BuildUpgrade(scene, panel, 345.0f, "icon_field", "980", 2, true);

    // Coin burst effect, playing.
    GameObject* effect = scene.CreateObject("CoinEffect", canvas);
    effect->localPosition = {0.0f, 560.0f};
    auto* burst = effect->AddComponent<ParticleSystem>();
    burst->color = kGold;
    burst->rate = 12.0f;
    burst->lifetime = 1.6f;
    burst->speed = 160.0f;
    burst->particleSize = 36.0f;
    burst->playOnAwake = true;

    // Built last so that it lies over the rest of the canvas. The whole dialog hangs under `dim`,
    // which is a pointer target itself and so keeps presses from reaching the field and buttons
    // behind it.
    if (options.panel) {
        GameObject* dim = AddImage(scene, "Dim", canvas, {}, {1080.0f, 1920.0f}, "dim",
                                   Color{0.0f, 0.0f, 0.0f, 0.55f});
        dim->GetComponent<Image>()->raycastTarget = true;
        GameObject* rays = AddImage(scene, "Rays", dim, {0.0f, 180.0f}, {820.0f, 820.0f}, "ray");
        rays->AddComponent<Animator>()->Play("Spin");
        GameObject* box = AddImage(scene, "Panel", dim, {0.0f, 40.0f}, {860.0f, 956.0f}, "panel");
        box->GetComponent<Image>()->preserveAspect = true;
        AddText(scene, "Title", box, {0.0f, 380.0f}, {760.0f, 90.0f}, "LEVEL UP!", 72.0f,
                Color::Rgba(0x5B, 0x3A, 0x22));
        AddImage(scene, "Stack", box, {0.0f, 150.0f}, {240.0f, 240.0f}, "coin_stack");
        AddText(scene, "Reward", box, {0.0f, -40.0f}, {760.0f, 90.0f},
                "You earned <color=#F5A623>+2.50K</color> coins", 48.0f,
                Color::Rgba(0x5B, 0x3A, 0x22));
        GameObject* free =
            AddImage(scene, "Free", box, {0.0f, -200.0f}, {420.0f, 150.0f}, "btn_green");
        free->AddComponent<Button>();
        AddText(scene, "Label", free, {0.0f, 8.0f}, {380.0f, 90.0f}, "CLAIM", 52.0f);
        GameObject* video =
            AddImage(scene, "Video", box, {0.0f, -360.0f}, {420.0f, 150.0f}, "btn_blue");
        video->AddComponent<Button>();
        AddImage(scene, "Icon", video, {-140.0f, 8.0f}, {72.0f, 72.0f}, "icon_video");
        AddText(scene, "Label", video, {40.0f, 8.0f}, {300.0f, 90.0f}, "x3", 56.0f);
        AddImage(scene, "Close", box, {390.0f, 440.0f}, {100.0f, 100.0f}, "close");
    }
}

void RegisterDemoFarm(Engine& engine, const std::string& sceneName,
                      const DemoFarmOptions& options) {
    // The options are captured by value because the engine keeps the callback and may run it after
    // the caller's object is gone.
    engine.RegisterScene(sceneName, [options](Scene& scene) { BuildDemoFarm(scene, options); });
}

}  // namespace quillow
